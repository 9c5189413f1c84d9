// Building blocks of the synthesiser: band-limited oscillators, a resonant filter, envelopes,
// echo and reverb, and the final level. Everything runs at 44.1 kHz on floats.
#pragma once

#include <cmath>
#include <string>
#include <vector>

constexpr int kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

using Mono = std::vector<float>;
struct Stereo {
  Mono left, right;
  explicit Stereo(std::size_t n = 0) : left(n, 0.0f), right(n, 0.0f) {}
  std::size_t size() const { return left.size(); }
};

inline double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

/// An oscillator with a running phase; saw and pulse are band-limited (polyBLEP), so high notes
/// do not alias into whistles.
class Oscillator {
 public:
  explicit Oscillator(double phase = 0) : phase_(phase - std::floor(phase)) {}
  float Sine(double hz);
  float Triangle(double hz);
  float Saw(double hz);
  float Pulse(double hz, double width);

 private:
  double Advance(double hz);
  double phase_;
};

/// A state-variable filter (trapezoidal, stable when its cutoff moves every sample).
class Filter {
 public:
  struct Out {
    float low, band, high;
  };
  /// q 0.5..20; 0.707 is flat.
  Out Process(float input, double cutoffHz, double q);
  float Low(float input, double cutoffHz, double q) { return Process(input, cutoffHz, q).low; }
  float High(float input, double cutoffHz, double q) { return Process(input, cutoffHz, q).high; }
  float Band(float input, double cutoffHz, double q) { return Process(input, cutoffHz, q).band; }

 private:
  double ic1_ = 0, ic2_ = 0;
};

/// Attack, decay, sustain level and release in seconds, for a note held gate seconds.
float Adsr(double t, double gate, double attack, double decay, double sustain, double release);

/// A reverb of eight damped combs and four all-passes per side (the classic Schroeder-Moorer
/// layout); wet only.
class Reverb {
 public:
  Reverb(double roomSize, double damping);
  void Process(float in, float& outLeft, float& outRight);

 private:
  struct Comb {
    Mono buffer;
    std::size_t pos = 0;
    float store = 0;
  };
  struct AllPass {
    Mono buffer;
    std::size_t pos = 0;
  };
  float RunSide(std::vector<Comb>& combs, std::vector<AllPass>& passes, float in);
  std::vector<Comb> combsL_, combsR_;
  std::vector<AllPass> passesL_, passesR_;
  float feedback_, damping_;
};

/// Soft saturation that keeps small signals as they are.
inline float SoftClip(float x) { return std::tanh(x); }

/// Scales a sound so that its largest sample sits at peakDb below full scale.
void Normalise(Mono& sound, double peakDb);
void Normalise(Stereo& sound, double peakDb);

/// Writes a 16-bit PCM WAV with triangular dither from a fixed seed.
bool WriteWav(const std::string& path, const Mono& sound);
bool WriteWav(const std::string& path, const Stereo& sound);
