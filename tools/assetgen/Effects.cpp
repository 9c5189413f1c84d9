// The eight sound effects.
#include "Effects.h"

#include <algorithm>

#include "Rng.h"

namespace {

// The length is truncated to whole samples, so 0.22 s gives 9702 samples.
Mono Silence(double seconds) { return Mono(static_cast<std::size_t>(seconds * kRate), 0.0f); }

// Fades the last seconds of a sound to zero so it never stops on a click.
void FadeTail(Mono& s, double seconds) {
  // Capping n at the sound's length fades a sound shorter than the fade over its whole length. If
  // n is zero the loop never runs, so there is no division by zero.
  std::size_t n = std::min(s.size(), static_cast<std::size_t>(seconds * kRate));
  // Counting back from the end, sample i from the end gets gain i/n. The last sample becomes
  // exactly 0 and the ramp reaches (n-1)/n at n samples back; 0.02 s is 882 samples.
  for (std::size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / n;
}

// A fresh reverb with damping 0.3 is used per call. Its stereo wet output is averaged and added to
// the dry sample in place, so the result stays mono. Any tail past the buffer's end is lost, and
// every caller then runs FadeTail.
void AddReverb(Mono& s, double roomSize, double wet) {
  Reverb reverb(roomSize, 0.3);
  for (float& v : s) {
    float l, r;
    reverb.Process(v, l, r);
    v = static_cast<float>(v + wet * 0.5 * (l + r));
  }
}

}  // namespace

Mono MakeLaserShot1() {
  Mono s = Silence(0.22);
  Oscillator body, edge, sparkle;
  Filter tone;
  Rng noise(101);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The pitch falls from 1920 Hz at t = 0 toward 170 Hz; at t = 0.1 s it is 170 + 1750·e^-1.7 ≈
    // 490 Hz.
    double f = 170 + 1750 * std::exp(-t * 17);
    double v = 0.6 * body.Sine(f) + 0.35 * edge.Pulse(f * 1.004, 0.3) +
               0.3 * sparkle.Sine(f * 2.01) * std::exp(-t * 30);
    // The noise decays at 220 per second, so it is a click of a few milliseconds on the attack.
    v += 0.5 * noise.Bipolar() * std::exp(-t * 220);
    v = tone.Low(static_cast<float>(v), 800 + 7000 * std::exp(-t * 7), 0.9);
    // A 2 ms linear rise from zero avoids a click at the start, then an exponential decay follows.
    double amp = std::min(1.0, t / 0.002) * std::exp(-t * 13);
    s[i] = static_cast<float>(v * amp);
  }
  FadeTail(s, 0.02);
  return s;
}

// Three zaps start 28 ms apart. Each has its own oscillators and filter, so every zap starts with
// fresh phase and filter state, and each is added onto the buffer.
Mono MakeLaserShot2() {
  Mono s = Silence(0.5);
  const double starts[3] = {0.0, 0.028, 0.056};
  const double pitches[3] = {1250, 1100, 980};
  Rng noise(202);
  for (int k = 0; k < 3; ++k) {
    Oscillator a, b;
    Filter f;
    for (std::size_t i = 0; i < s.size(); ++i) {
      double t = static_cast<double>(i) / kRate - starts[k];
      if (t < 0) continue;
      double hz = 95 + pitches[k] * std::exp(-t * 11);
      double v = 0.5 * a.Saw(hz) + 0.5 * b.Pulse(hz * 0.997, 0.45);
      // A q of 3.0 makes the falling cutoff resonate, which gives the zap its sweep.
      v = f.Low(static_cast<float>(v), 300 + 5200 * std::exp(-t * 8), 3.0);
      s[i] += static_cast<float>(0.45 * v * std::min(1.0, t / 0.003) * std::exp(-t * 7.5));
    }
  }
  // A low thump gives the heavy gun its weight.
  Oscillator thump;
  // This loop must run after all three zaps are summed, because it soft-clips the running total of
  // each sample.
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The thump pitch falls from 112 Hz to 42 Hz.
    double hz = 42 + 70 * std::exp(-t * 18);
    s[i] += static_cast<float>(0.9 * thump.Sine(hz) * std::min(1.0, t / 0.002) * std::exp(-t * 11));
    s[i] += static_cast<float>(0.25 * noise.Bipolar() * std::exp(-t * 120));
    // The 1.4 gain into tanh saturates the sum of three zaps and the thump, and keeps every sample
    // inside ±1.
    s[i] = SoftClip(s[i] * 1.4f);
  }
  FadeTail(s, 0.04);
  return s;
}

Mono MakeExplosion() {
  Mono s = Silence(1.5);
  Rng noise(303);
  Filter roar, rumble, crackleTone;
  Oscillator boom;
  double brown = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double attack = std::min(1.0, t / 0.004);
    // One noise value feeds both the roar filter and the brown integrator below.
    double white = noise.Bipolar();
    double v = roar.Low(static_cast<float>(white), 180 + 4200 * std::exp(-t * 5.5), 0.9) *
               std::exp(-t * 3.4);
    // A leaky integrator (pole 0.995) of the white noise leaves mostly low frequencies for the
    // rumble.
    brown = 0.995 * brown + 0.05 * white;
    v += 1.4 * rumble.Low(static_cast<float>(brown), 140, 0.8) * std::exp(-t * 2.2);
    v += 0.95 * boom.Sine(34 + 80 * std::exp(-t * 9)) * std::exp(-t * 5.0);
    // Crackle: sparse bright pops over the first half second.
    double pop = noise.Uniform() < 0.004 * std::exp(-t * 4) ? noise.Bipolar() * 2.5 : 0.0;
    // Pops are isolated impulses, and the q 2.0 band filter at 2400 Hz rings each one into a short
    // bright crack. The chance per sample is 0.004 at t = 0, about 176 pops a second, falling to
    // about 24 a second by t = 0.5 s.
    v += crackleTone.Band(static_cast<float>(pop), 2400, 2.0) * std::exp(-t * 3);
    // The 4 ms attack ramp multiplies the whole mix before the 1.6 gain and soft clip.
    s[i] = SoftClip(static_cast<float>(1.6 * v * attack));
  }
  FadeTail(s, 0.25);
  return s;
}

Mono MakeBoo() {
  // The sad trombone: three falling notes and a long last one that wobbles.
  const double notes[4] = {55, 54, 53, 52};
  // Notes start every 0.48 s and the first three gates are 0.4 s, leaving a short gap; the last
  // note is held 1.55 s.
  const double starts[4] = {0.0, 0.48, 0.96, 1.44};
  const double gates[4] = {0.4, 0.4, 0.4, 1.55};
  // 3.6 s covers the last note's end at 1.44 + 1.55 + 0.3 = 3.29 s, plus room for the reverb tail.
  Mono s = Silence(3.6);
  for (int k = 0; k < 4; ++k) {
    Oscillator saw, pulse, low;
    Filter mute;
    for (std::size_t i = 0; i < s.size(); ++i) {
      double t = static_cast<double>(i) / kRate - starts[k];
      // Each note is computed only from its start to 0.3 s past its gate, which contains the 0.25
      // s release given to Adsr.
      if (t < 0 || t > gates[k] + 0.3) continue;
      // Each note begins 0.6 semitone flat and settles within a few tens of milliseconds.
      double pitch = notes[k] - 0.6 * std::exp(-t * 30);  // each note slides up into tune
      double wobble = 0.0;
      // Vibrato is applied to the last note only, from 0.25 s. Its depth ramps in over 0.4 s to
      // ±0.35 semitone at 5.2 Hz.
      if (k == 3 && t > 0.25) {
        double depth = std::min(1.0, (t - 0.25) / 0.4);
        wobble = std::sin(kTwoPi * 5.2 * (t - 0.25));
        pitch += 0.35 * depth * wobble;
      }
      // For example, note 55 gives 440·2^(-14/12) ≈ 196 Hz.
      double hz = MidiToHz(pitch);
      double v = 0.6 * saw.Saw(hz) + 0.3 * pulse.Pulse(hz, 0.4) + 0.35 * low.Sine(hz * 0.5);
      // The "wah": the mute opens at each note and, on the last one, with every wobble.
      double open = 0.45 + 0.55 * std::exp(-t * 5) * std::min(1.0, t / 0.05);
      // On the last note the filter opening follows the vibrato sine and fades slowly, so the mute
      // opens on every wobble.
      if (k == 3 && t > 0.25) open = 0.45 + 0.25 * (1 + wobble) * std::exp(-(t - 0.25) * 0.9);
      // The cutoff is 250 + 2300·open. At t = 0 open is 0.45, giving 1285 Hz, and it peaks near t
      // = 0.05 s at about 0.88, giving about 2270 Hz.
      v = mute.Low(static_cast<float>(v), 250 + 2300 * open, 2.2);
      s[i] += static_cast<float>(0.5 * v * Adsr(t, gates[k], 0.03, 0.25, 0.8, 0.25));
    }
  }
  AddReverb(s, 0.78, 0.6);
  FadeTail(s, 0.3);
  return s;
}

Mono MakeShieldHum() {
  // A warm, slowly beating chord on A that pulses like a charged field, with soft chimes.
  Mono s = Silence(8.0);
  Oscillator partials[6];
  // The first two partials are 0.55 Hz apart, which makes the slow beat.
  const double freqs[6] = {110.0, 110.55, 220.4, 329.8, 440.9, 660.3};
  const double gains[6] = {0.55, 0.45, 0.35, 0.18, 0.1, 0.05};
  Filter warm;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (int k = 0; k < 6; ++k) v += gains[k] * partials[k].Sine(freqs[k]);
    // The gain swings between 0.44 and 1.0 at 2.25 Hz.
    double pulse = 0.72 + 0.28 * std::sin(kTwoPi * 2.25 * t);
    v = warm.Low(static_cast<float>(v * pulse), 1400, 0.7);
    s[i] = static_cast<float>(v);
  }
  // Chimes up the A major chord, one every half second.
  const double chimeNotes[4] = {81, 85, 88, 93};
  // Sixteen chimes at 0.25 s to 7.75 s cycle through the four notes. Each rings up to one second,
  // but the loop bound cuts the last chimes at the sound's end.
  for (int c = 0; c < 16; ++c) {
    Oscillator modulator;
    double hz = MidiToHz(chimeNotes[c % 4]);
    std::size_t start = static_cast<std::size_t>((0.25 + 0.5 * c) * kRate);
    for (std::size_t i = start; i < s.size() && i < start + kRate; ++i) {
      double t = static_cast<double>(i - start) / kRate;
      // A modulator at 3.5 times the chime pitch, with a decaying index, gives the inharmonic bell
      // attack.
      double m = modulator.Sine(hz * 3.5) * 1.5 * std::exp(-t * 9);
      double v = std::sin(kTwoPi * hz * t + m);
      s[i] += static_cast<float>(0.1 * v * std::min(1.0, t / 0.004) * std::exp(-t * 6));
    }
  }
  AddReverb(s, 0.8, 0.5);
  // The fade-in comes after the reverb so that the reverb's output is ramped up too.
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    s[i] *= static_cast<float>(std::min(1.0, t / 0.3));
  }
  FadeTail(s, 0.6);
  return s;
}

Mono MakeWeaponSignal() {
  // A sweeping, pulsing radio signal with little chirps: the weapon pickup calling.
  Mono s = Silence(8.0);
  Oscillator modulator, gateOsc;
  Filter tone;
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The carrier sweeps between 220 and 440 Hz with a 4 s period; the FM index swings between 0.2
    // and 2.2 with a 2 s period.
    double carrier = 330 + 110 * std::sin(kTwoPi * 0.25 * t);
    double index = 1.2 + 1.0 * std::sin(kTwoPi * 0.5 * t);
    double m = modulator.Sine(carrier * 2.0) * index;
    // The phase is accumulated sample by sample because the carrier frequency changes every
    // sample. Wrapping it to [0,1) keeps precision over the 8 s.
    phase += carrier / kRate;
    phase -= std::floor(phase);
    double v = std::sin(kTwoPi * phase + m);
    // Pulses at six per second, rounded so they do not click.
    double g = 0.5 + 0.5 * gateOsc.Sine(6.0);
    // g runs from 0 to 1, and squaring it rounds the pulse; the gain stays between 0.35 and 1.
    v *= 0.35 + 0.65 * g * g;
    s[i] = tone.Low(static_cast<float>(v * 0.5), 3500, 0.7);
  }
  // Thirty-two chirps fall every 0.25 s from 0.125 s. Every fourth one rises to 2400 Hz instead of
  // 1600 Hz.
  for (int c = 0; c < 32; ++c) {
    Oscillator chirp;
    std::size_t start = static_cast<std::size_t>((0.125 + 0.25 * c) * kRate);
    double rise = (c % 4 == 3) ? 2400 : 1600;
    // Each chirp lasts kRate/20 = 2205 samples (50 ms). The frequency glides linearly from 800 Hz,
    // under a squared half-sine window that is zero at both ends.
    for (std::size_t i = start; i < s.size() && i < start + kRate / 20; ++i) {
      double t = static_cast<double>(i - start) / kRate;
      double hz = 800 + (rise - 800) * (t / 0.05);
      double env = std::sin(3.14159265 * t / 0.05);
      s[i] += static_cast<float>(0.22 * chirp.Triangle(hz) * env * env);
    }
  }
  AddReverb(s, 0.7, 0.35);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    s[i] *= static_cast<float>(std::min(1.0, t / 0.2));
  }
  FadeTail(s, 0.5);
  return s;
}

Mono MakeShieldsUp() {
  Mono s = Silence(1.6);
  // A rising sweep under a quick arpeggio of bell tones.
  Oscillator sweep;
  Filter sweepTone;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The pitch rises 4.5 octaves per second until 0.8 s, then holds at 220·2^3.6 ≈ 2670 Hz.
    double hz = 220 * std::pow(2.0, std::min(t, 0.8) * 4.5);
    double env = std::min(1.0, t / 0.05) * (t < 0.8 ? 1.0 : std::exp(-(t - 0.8) * 8));
    // The band filter's centre is 1.5 times the current pitch, so it tracks the sweep.
    s[i] += sweepTone.Band(sweep.Saw(hz), hz * 1.5, 1.5) * static_cast<float>(0.25 * env);
  }
  const double notes[6] = {69, 73, 76, 81, 85, 88};
  for (int k = 0; k < 6; ++k) {
    double hz = MidiToHz(notes[k]);
    Oscillator modulator;
    // The six bell tones (A major, from 440 Hz) enter 75 ms apart, and each rings to the end of
    // the sound.
    std::size_t start = static_cast<std::size_t>(k * 0.075 * kRate);
    for (std::size_t i = start; i < s.size(); ++i) {
      double t = static_cast<double>(i - start) / kRate;
      // The modulator at twice the carrier, with an index of 1.8 that decays, brightens each
      // bell's strike.
      double m = modulator.Sine(hz * 2.0) * 1.8 * std::exp(-t * 7);
      double v = std::sin(kTwoPi * hz * t + m);
      s[i] += static_cast<float>(0.28 * v * std::min(1.0, t / 0.003) * std::exp(-t * 3.2));
    }
  }
  AddReverb(s, 0.75, 0.5);
  FadeTail(s, 0.2);
  return s;
}

Mono MakeWarning() {
  // Two pairs of high-low beeps in 1.2 s: played back to back they keep an even beat.
  Mono s = Silence(1.2);
  // The beeps within a pair are 0.2 s apart and the pairs are 0.4 s apart. The 1.2 s length makes
  // the gap across a repeat 0.4 s as well.
  const double starts[4] = {0.0, 0.2, 0.6, 0.8};
  const double notes[4] = {81, 76, 81, 76};
  for (int k = 0; k < 4; ++k) {
    Oscillator a, b;
    Filter f;
    double hz = MidiToHz(notes[k]);
    std::size_t start = static_cast<std::size_t>(starts[k] * kRate);
    // The loop does not check s.size(), so every start plus 0.19 s must stay within 1.2 s; the
    // last beep ends at 0.99 s.
    for (std::size_t i = start; i < start + static_cast<std::size_t>(0.19 * kRate); ++i) {
      double t = static_cast<double>(i - start) / kRate;
      double bend = 1.0 + 0.03 * (t / 0.18);
      double v = 0.6 * a.Pulse(hz * bend, 0.5) + 0.4 * b.Saw(hz * bend * 1.003);
      v = f.Low(static_cast<float>(v), 2600, 1.2);
      // There is a 5 ms attack, and the beep falls to zero between 0.168 s and 0.18 s, so each
      // beep is silent for its last 10 ms. This is also why no FadeTail is needed.
      double env = std::min(1.0, t / 0.005) * std::min(1.0, std::max(0.0, (0.18 - t) / 0.012));
      s[i] += static_cast<float>(0.5 * v * env);
    }
  }
  return s;
}
