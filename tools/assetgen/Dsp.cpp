/*
 * Sound building blocks for the asset generator: phase oscillators with polyBLEP smoothing, a
 * state-variable filter, an envelope, a stereo comb/all-pass reverb, peak normalisation and
 * dithered 16-bit WAV writing. Oscillator, Filter and Reverb each keep state between calls, so one
 * object should feed one stream, called once per sample at kRate.
 */
#include "Dsp.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "Rng.h"

namespace {

// The polyBLEP residual that rounds off a step at phase 0 of a band-limited waveform.
double Blep(double t, double dt) {
  // Within one phase step after the wrap, the residual rises from -1 to 0 as -(1 - t)^2; within
  // one step before it, from 0 to 1 as (t + 1)^2; elsewhere it is zero.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

// Returns the phase before stepping; subtracting floor keeps the phase in [0, 1) even for negative
// hz or hz above kRate.
double Oscillator::Advance(double hz) {
  double p = phase_;
  phase_ += hz / kRate;
  phase_ -= std::floor(phase_);
  return p;
}

float Oscillator::Sine(double hz) { return static_cast<float>(std::sin(kTwoPi * Advance(hz))); }

// Phase 0 gives 1, phase 0.5 gives -1 and phase 1 gives 1 again.
float Oscillator::Triangle(double hz) {
  double p = Advance(hz);
  return static_cast<float>(4.0 * std::fabs(p - 0.5) - 1.0);
}

float Oscillator::Saw(double hz) {
  double dt = hz / kRate;
  double p = Advance(hz);
  // A ramp from -1 to 1; subtracting the residual smooths its drop at the wrap.
  return static_cast<float>(2.0 * p - 1.0 - Blep(p, dt));
}

// High before `width` and low after it; one residual is added at phase 0 for the rise, and one is
// subtracted at the falling edge, where q is the phase measured from that edge.
float Oscillator::Pulse(double hz, double width) {
  double dt = hz / kRate;
  double p = Advance(hz);
  double v = p < width ? 1.0 : -1.0;
  v += Blep(p, dt);
  double q = p - width;
  q -= std::floor(q);
  v -= Blep(q, dt);
  // A pulse of width w averages 2w - 1; take that away so that no offset builds up.
  return static_cast<float>(v - (2.0 * width - 1.0));
}

// Trapezoidal state-variable filter: g prewarps the cutoff and k = 1/q sets the damping. It
// returns v2 (low-pass), v1 (band-pass) and the remainder (high-pass) in Out's member order.
Filter::Out Filter::Process(float input, double cutoffHz, double q) {
  // Clamping below Nyquist keeps tan finite, since it diverges as the cutoff nears kRate / 2.
  cutoffHz = std::clamp(cutoffHz, 10.0, kRate * 0.45);
  double g = std::tan(3.141592653589793 * cutoffHz / kRate);
  double k = 1.0 / q;
  double a1 = 1.0 / (1.0 + g * (g + k));
  double a2 = g * a1;
  double a3 = g * a2;
  double v3 = input - ic2_;
  double v1 = a1 * ic1_ + a2 * v3;
  double v2 = ic2_ + a2 * ic1_ + a3 * v3;
  ic1_ = 2 * v1 - ic1_;
  ic2_ = 2 * v2 - ic2_;
  return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(input - k * v1 - v2)};
}

// t and gate share one time unit. The attack is linear, the decay falls exponentially toward
// sustain (about 95% done after `decay`, as exp(-3) is about 0.05), and the release fades
// quadratically from the level held at gate.
float Adsr(double t, double gate, double attack, double decay, double sustain, double release) {
  auto held = [&](double u) {
    if (u < attack) return u / attack;
    u -= attack;
    return sustain + (1.0 - sustain) * std::exp(-u / std::max(decay, 1e-4) * 3.0);
  };
  if (t < 0) return 0.0f;
  if (t < gate) return static_cast<float>(held(t));
  double after = t - gate;
  if (after > release) return 0.0f;
  return static_cast<float>(held(gate) * (1.0 - after / release) * (1.0 - after / release));
}

Reverb::Reverb(double roomSize, double damping)
    : feedback_(static_cast<float>(roomSize)), damping_(static_cast<float>(damping)) {
  // Delay lengths in samples; each right-side line is 23 samples longer than its left one, so the
  // two channels decorrelate.
  const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  const int passes[4] = {556, 441, 341, 225};
  const int spread = 23;
  for (int len : combs) {
    combsL_.push_back({Mono(len, 0.0f)});
    combsR_.push_back({Mono(len + spread, 0.0f)});
  }
  for (int len : passes) {
    passesL_.push_back({Mono(len, 0.0f)});
    passesR_.push_back({Mono(len + spread, 0.0f)});
  }
}

// Damped feedback combs run in parallel and are summed, then the all-passes run in series; each
// buffer is a ring indexed by pos.
float Reverb::RunSide(std::vector<Comb>& combs, std::vector<AllPass>& passes, float in) {
  float out = 0;
  for (Comb& c : combs) {
    float y = c.buffer[c.pos];
    c.store = y * (1 - damping_) + c.store * damping_;
    c.buffer[c.pos] = in + c.store * feedback_;
    c.pos = (c.pos + 1) % c.buffer.size();
    out += y;
  }
  for (AllPass& a : passes) {
    float b = a.buffer[a.pos];
    a.buffer[a.pos] = out + b * 0.5f;
    a.pos = (a.pos + 1) % a.buffer.size();
    out = b - out;
  }
  return out;
}

void Reverb::Process(float in, float& outLeft, float& outRight) {
  // Scaled down, since eight combs with high feedback sum to far more than their input.
  float scaled = in * 0.015f;
  outLeft = RunSide(combsL_, passesL_, scaled);
  outRight = RunSide(combsR_, passesR_, scaled);
}

// Scales so the largest magnitude becomes DbToGain(-peakDb); silent input is left unchanged, which
// avoids dividing by zero.
void Normalise(Mono& sound, double peakDb) {
  float peak = 0;
  for (float v : sound) peak = std::max(peak, std::fabs(v));
  if (peak <= 0) return;
  float k = static_cast<float>(DbToGain(-peakDb) / peak);
  for (float& v : sound) v *= k;
}

// One factor for both channels keeps the left/right balance.
void Normalise(Stereo& sound, double peakDb) {
  float peak = 0;
  for (std::size_t i = 0; i < sound.size(); ++i) {
    peak = std::max({peak, std::fabs(sound.left[i]), std::fabs(sound.right[i])});
  }
  if (peak <= 0) return;
  float k = static_cast<float>(DbToGain(-peakDb) / peak);
  for (std::size_t i = 0; i < sound.size(); ++i) {
    sound.left[i] *= k;
    sound.right[i] *= k;
  }
}

namespace {

void PutLe(std::vector<char>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Writes a 44-byte RIFF header, then 16-bit samples interleaved by channel; the frame count comes
// from the first channel.
bool WritePcm(const std::string& path, const std::vector<const Mono*>& channels) {
  const std::size_t frames = channels[0]->size();
  const std::uint32_t count = static_cast<std::uint32_t>(channels.size());
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * count * 2);
  std::vector<char> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after its first 8 bytes: 36 header bytes plus the data.
  PutLe(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, count, 2);
  PutLe(out, kRate, 4);
  // Byte rate, then block align, i.e. two bytes per channel per frame.
  PutLe(out, kRate * count * 2, 4);
  PutLe(out, count * 2, 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, dataBytes, 4);
  // Triangular dither: the difference of two uniforms spans -1 to 1 LSB, and the fixed seed makes
  // the files reproducible.
  Rng dither(12345);
  for (std::size_t i = 0; i < frames; ++i) {
    for (const Mono* ch : channels) {
      double v = (*ch)[i] * 32767.0 + (dither.Uniform() - dither.Uniform());
      long s = std::lround(std::clamp(v, -32768.0, 32767.0));
      // The casts keep the sample's two's-complement bits for the little-endian write.
      PutLe(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(s))), 2);
    }
  }
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

}  // namespace

// Mono and stereo differ only in the channel list handed to WritePcm.
bool WriteWav(const std::string& path, const Mono& sound) { return WritePcm(path, {&sound}); }
bool WriteWav(const std::string& path, const Stereo& sound) {
  return WritePcm(path, {&sound.left, &sound.right});
}
