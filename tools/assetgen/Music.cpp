// A minor at 140 beats a minute, 40 bars: intro, theme, theme again with arpeggios, a calmer
// middle part, the theme at full strength, and a short outro whose drum fill leads back into
// the intro.
#include "Music.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Rng.h"

namespace {

// The division is exact, so every step and bar starts on a whole sample: kBar is 75600 samples and
// the 40-bar loop 3024000.
constexpr std::size_t kStep = 4725;  // a sixteenth note: 44100 * 60 / 140 / 4 samples
constexpr std::size_t kBar = 16 * kStep;
constexpr int kBars = 40;
constexpr std::size_t kLength = kBar * kBars;
constexpr double kStepSeconds = static_cast<double>(kStep) / kRate;

enum class Section { Intro, Theme, ThemeArp, Middle, Finale, Outro };

// The boundaries are bars 4, 12, 20, 28 and 36. The last bar of each range must match the bars
// listed in MakeMusic's lastOfSection.
Section SectionOf(int bar) {
  if (bar < 4) return Section::Intro;
  if (bar < 12) return Section::Theme;
  if (bar < 20) return Section::ThemeArp;
  if (bar < 28) return Section::Middle;
  if (bar < 36) return Section::Finale;
  return Section::Outro;
}

struct Chord {
  int root;  // MIDI note of the bass, E2 to D3
  bool minor;
};

// Only the first letter picks the root, and a second character 'm' marks minor, so "Em" gives {40,
// true} and "E" gives {40, false}. A letter not in the table, or an empty name, falls back to A
// minor.
Chord ChordOf(const std::string& name) {
  const std::pair<const char*, int> roots[] = {{"A", 45}, {"F", 41}, {"C", 48}, {"G", 43},
                                               {"E", 40}, {"D", 38}};
  for (auto [letter, midi] : roots) {
    if (name[0] == letter[0]) return {midi, name.size() > 1 && name[1] == 'm'};
  }
  return {45, true};
}

const char* const kProgression[kBars] = {
    "Am", "F", "C", "G",                          // intro
    "Am", "F", "C", "G", "Am", "F", "C", "E",     // theme
    "Am", "F", "C", "G", "Am", "F", "C", "G",     // theme with arpeggios
    "F",  "G", "Em", "Am", "Dm", "G", "C", "E",   // middle
    "Am", "F", "C", "G", "Am", "F", "C", "E",     // finale
    "Am", "F", "G", "E"};                         // outro

// A bar of melody: (length in eighths, MIDI note; 0 rests).
using Bar = std::vector<std::pair<int, int>>;

// Each bar's lengths add up to 8 eighths, one full bar. MakeMusic reads bar (bar - 4) % 8 for the
// theme and the finale, and bar - 12 for the arpeggio pass.
const std::vector<Bar> kTheme = {
    {{2, 76}, {1, 81}, {1, 79}, {2, 76}, {1, 74}, {1, 72}},
    {{1, 72}, {1, 74}, {2, 76}, {2, 72}, {2, 69}},
    {{1, 67}, {1, 72}, {1, 76}, {1, 79}, {2, 76}, {1, 74}, {1, 72}},
    {{3, 74}, {1, 71}, {2, 67}, {2, 0}},
    {{2, 76}, {1, 81}, {1, 79}, {2, 76}, {1, 81}, {1, 83}},
    {{2, 84}, {1, 83}, {1, 81}, {2, 79}, {1, 77}, {1, 76}},
    {{1, 76}, {1, 79}, {1, 84}, {1, 83}, {2, 81}, {2, 79}},
    {{1, 71}, {1, 76}, {1, 80}, {1, 83}, {4, 88}},
};
// The second time round the theme ends on G instead of E and climbs higher.
const Bar kThemeAltBar7 = {{1, 76}, {1, 79}, {1, 84}, {1, 88}, {2, 86}, {2, 84}};
// Like kThemeAltBar7 this totals 8 eighths; the two replace the theme's last two bars in bars 18
// and 19.
const Bar kThemeAltBar8 = {{4, 83}, {2, 86}, {2, 0}};

const std::vector<Bar> kMiddle = {
    {{4, 81}, {2, 84}, {2, 81}}, {{4, 83}, {2, 86}, {2, 83}}, {{6, 79}, {2, 76}},
    {{8, 81}},                   {{2, 77}, {2, 81}, {2, 86}, {2, 84}},
    {{4, 83}, {2, 81}, {2, 79}}, {{2, 76}, {2, 79}, {4, 84}}, {{4, 83}, {2, 80}, {2, 76}},
};

// A stereo bus as long as the loop; what is added past the end wraps round to the start.
class Bus {
 public:
  Bus() : sound_(kLength) {}
  // Equal-power pan: pan -1 to +1 maps the angle from 0 to a quarter turn. The √2 factor makes the
  // centre come out at full gain on both sides (cos 45° × √2 = 1), and a hard pan puts gain × √2
  // on one side only.
  void Add(std::size_t start, const Mono& s, double gain, double pan) {
    double angle = (pan + 1) * 0.7853981633974483;
    float l = static_cast<float>(gain * std::cos(angle) * 1.4142135623730951);
    float r = static_cast<float>(gain * std::sin(angle) * 1.4142135623730951);
    for (std::size_t i = 0; i < s.size(); ++i) {
      std::size_t j = (start + i) % kLength;
      sound_.left[j] += s[i] * l;
      sound_.right[j] += s[i] * r;
    }
  }
  void Add(std::size_t start, const Stereo& s, double gain) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      std::size_t j = (start + i) % kLength;
      sound_.left[j] += static_cast<float>(s.left[i] * gain);
      sound_.right[j] += static_cast<float>(s.right[i] * gain);
    }
  }
  Stereo& sound() { return sound_; }

 private:
  Stereo sound_;
};

Mono Blank(double seconds) { return Mono(static_cast<std::size_t>(seconds * kRate), 0.0f); }

// Brings the last few milliseconds of a hit down to silence, so that cutting it off at the end
// of its buffer makes no click.
Mono Faded(Mono s) {
  // The fade covers at most 10 ms (kRate / 100 samples), or the whole buffer if that is shorter.
  // The last sample is scaled by 0 and the one n - 1 from the end by (n - 1) / n.
  const std::size_t n = std::min<std::size_t>(s.size(), kRate / 100);
  for (std::size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / n;
  return s;
}

// ---- Drums -------------------------------------------------------------------------------

Mono Kick() {
  Mono s = Blank(0.5);
  double phase = 0;
  // A fixed seed makes every kick identical, so MakeMusic builds one and reuses it.
  Rng noise(1);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Pitch starts at 171 Hz and falls towards 46 Hz. Accumulating phase instead of using
    // frequency × time keeps the sweep free of jumps.
    phase += (46 + 125 * std::exp(-t * 26)) / kRate;
    double body = std::sin(kTwoPi * phase) * std::exp(-t * 6.5) * std::min(1.0, t / 0.001);
    double click = noise.Bipolar() * std::exp(-t * 500) * 0.4;
    s[i] = SoftClip(static_cast<float>(1.6 * body + click));
  }
  return Faded(s);
}

Mono Snare(std::uint64_t seed) {
  Mono s = Blank(0.32);
  // The seed changes the noise, so each call gives a slightly different hit. The noise is
  // high-passed at 1400 Hz and then low-passed at 9000 Hz, beside two decaying tones at 185 and
  // 330 Hz.
  Rng noise(seed);
  Filter hiss, body;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double tone = 0.55 * std::sin(kTwoPi * 185 * t) * std::exp(-t * 26) +
                  0.3 * std::sin(kTwoPi * 330 * t) * std::exp(-t * 34);
    double n = hiss.High(static_cast<float>(noise.Bipolar()), 1400, 0.7) * std::exp(-t * 12.5);
    n = body.Low(static_cast<float>(n), 9000, 0.7);
    s[i] = static_cast<float>((tone + 0.85 * n) * std::min(1.0, t / 0.0008));
  }
  return Faded(s);
}

// Cymbals: six square waves at clashing pitches through a bright band-pass, plus hiss.
Mono Metal(double seconds, double decay, double tuning, double lowCut, std::uint64_t seed) {
  Mono s = Blank(seconds);
  const double pitches[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  Oscillator osc[6];
  Filter band, cut;
  Rng noise(seed);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (int k = 0; k < 6; ++k) v += osc[k].Pulse(pitches[k] * tuning, 0.5);
    v = v / 6 + 0.6 * noise.Bipolar();
    v = band.Band(static_cast<float>(v), 8500, 0.9);
    v = cut.High(static_cast<float>(v), lowCut, 0.7);
    // decay is the exponent's rate: 55 for the closed hat, 9 for the open one, 1.7 for the crash.
    // All six pitches are scaled by tuning.
    s[i] = static_cast<float>(v * std::exp(-t * decay) * std::min(1.0, t / 0.0005));
  }
  return Faded(s);
}

Mono ClosedHat(std::uint64_t seed) { return Metal(0.09, 55, 1.7, 6500, seed); }
Mono OpenHat(std::uint64_t seed) { return Metal(0.45, 9, 1.7, 6000, seed); }
Mono Crash(std::uint64_t seed) { return Metal(2.6, 1.7, 1.3, 4200, seed); }

Mono Tom(double midi) {
  Mono s = Blank(0.5);
  double hz = MidiToHz(midi), phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The pitch starts half again above the note and settles onto it at rate 18.
    phase += hz * (1 + 0.5 * std::exp(-t * 18)) / kRate;
    s[i] = static_cast<float>(std::sin(kTwoPi * phase) * std::exp(-t * 7) * std::min(1.0, t / 0.001));
  }
  return Faded(s);
}

// ---- Pitched voices ----------------------------------------------------------------------

Mono BassNote(int midi, double gate, double brightness) {
  Mono s = Blank(gate + 0.05);
  Oscillator saw, square, sub;
  Filter f;
  double hz = MidiToHz(midi);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = 0.55 * saw.Saw(hz) + 0.35 * square.Pulse(hz * 1.002, 0.5) + 0.5 * sub.Sine(hz * 0.5);
    // The cutoff starts at 160 + 1500 × brightness Hz and falls to 160 Hz. With brightness 0.35 in
    // the first two intro bars, the pluck starts near 685 Hz.
    v = f.Low(static_cast<float>(v), 160 + brightness * 1500 * std::exp(-t * 13), 2.2);
    s[i] = SoftClip(static_cast<float>(1.6 * v)) * Adsr(t, gate, 0.003, 0.12, 0.75, 0.035);
  }
  return s;
}

Mono LeadNote(int midi, double gate) {
  Mono s = Blank(gate + 0.3);
  Oscillator a, b, pwm;
  Filter f;
  double base = MidiToHz(midi);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Vibrato comes in once the note has sounded for a moment.
    double vib = t > 0.18 ? 0.22 * std::min(1.0, (t - 0.18) / 0.25) * std::sin(kTwoPi * 5.6 * (t - 0.18)) : 0.0;
    // vib is in semitones: at most 0.22, reached 0.25 s after the vibrato starts, at 5.6 Hz.
    double hz = base * std::pow(2.0, vib / 12.0);
    double width = 0.38 + 0.1 * pwm.Sine(0.9);
    double v = 0.6 * a.Pulse(hz * 1.0035, width) + 0.45 * b.Saw(hz * 0.9965);
    v = f.Low(static_cast<float>(v), 1900 + 3400 * std::exp(-t * 5), 1.1);
    s[i] = static_cast<float>(v) * Adsr(t, gate, 0.006, 0.3, 0.72, 0.14);
  }
  return s;
}

Mono ArpNote(int midi) {
  // 0.24 s is a little over two sixteenths, so each arpeggio note overlaps the next.
  Mono s = Blank(0.24);
  Oscillator o;
  Filter f;
  double hz = MidiToHz(midi);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = f.Low(o.Pulse(hz, 0.25), 2200 + 2600 * std::exp(-t * 22), 1.0);
    s[i] = static_cast<float>(v * std::min(1.0, t / 0.002) * std::exp(-t * 13));
  }
  return Faded(s);
}

Stereo PadChord(const std::vector<int>& notes, double gate) {
  Stereo s(static_cast<std::size_t>((gate + 1.0) * kRate));
  // Each note is three voices, detuned by -0.08, 0 and +0.08 semitones and panned left, centre and
  // right. There is no √2 here, so the centre voice reaches each side at about 0.707.
  const double detune[3] = {-0.08, 0.0, 0.08};
  const double pans[3] = {-0.7, 0.0, 0.7};
  for (int note : notes) {
    for (int k = 0; k < 3; ++k) {
      Oscillator o(0.31 * k + note * 0.07);
      Filter f;
      double hz = MidiToHz(note + detune[k]);
      double angle = (pans[k] + 1) * 0.7853981633974483;
      for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = f.Low(o.Saw(hz), 1100 + 400 * std::sin(kTwoPi * 0.3 * t), 0.8);
        v *= Adsr(t, gate, 0.45, 0.6, 0.8, 0.9);
        s.left[i] += static_cast<float>(v * std::cos(angle));
        s.right[i] += static_cast<float>(v * std::sin(angle));
      }
    }
  }
  return s;
}

// ---- Effects over a whole loop -------------------------------------------------------------

// Runs a stateful effect twice round the loop and keeps the second turn, so that the echoes of
// the end ring on into the start.
template <typename Effect>
Stereo Looped(const Stereo& in, Effect effect) {
  // The effect runs through the loop twice. Its first turn only builds up the state the lambdas
  // hold by reference, so when the second turn writes out, the loop's start already hears the
  // end's tail.
  Stereo out(kLength);
  for (std::size_t n = 0; n < 2 * kLength; ++n) {
    std::size_t i = n % kLength;
    float l, r;
    effect(in.left[i], in.right[i], l, r);
    if (n >= kLength) {
      out.left[i] = l;
      out.right[i] = r;
    }
  }
  return out;
}

Stereo PingPong(const Stereo& in, std::size_t delay, float feedback, float wet) {
  // Each delay line is delay samples long; delay must be above zero because pos wraps modulo
  // delay.
  Mono left(delay, 0.0f), right(delay, 0.0f);
  std::size_t pos = 0;
  Filter toneL, toneR;
  return Looped(in, [&](float l, float r, float& ol, float& orr) {
    float yl = left[pos], yr = right[pos];
    float mono = 0.5f * (l + r);
    // The mono input plus the right line's output enters the left line, and the left line's output
    // times feedback enters the right; both are low-passed at 3500 Hz. A unit input echoes left
    // after delay at level 1, right after 2 × delay at feedback, and left again after 3 × delay at
    // feedback squared.
    left[pos] = toneL.Low(mono + yr * feedback, 3500, 0.7);
    right[pos] = toneR.Low(yl * feedback, 3500, 0.7);
    pos = (pos + 1) % delay;
    ol = l + wet * yl;
    orr = r + wet * yr;
  });
}

Stereo WithReverb(const Stereo& in, double roomSize, float wet) {
  Reverb reverb(roomSize, 0.35);
  return Looped(in, [&](float l, float r, float& ol, float& orr) {
    float wl, wr;
    reverb.Process(0.5f * (l + r), wl, wr);
    ol = l + wet * wl;
    orr = r + wet * wr;
  });
}

// A look-ahead limiter run round the loop: the signal is raised by boost and every peak above
// full scale is turned down smoothly, the gain falling over 5 ms ahead of the peak and
// recovering over about 80 ms.
void Limit(Stereo& mix, double boost) {
  const std::size_t n = mix.size(), ahead = 220;
  std::vector<float> need(n), lowest(n), gain(n);
  for (std::size_t i = 0; i < n; ++i) {
    float peak = static_cast<float>(boost) * std::max(std::fabs(mix.left[i]), std::fabs(mix.right[i]));
    // need is the gain that brings the boosted peak to full scale. With a boost of 2 dB (about
    // 1.259), a sample of 0.9 peaks at 1.133 and needs 0.883; quieter samples need 1.
    need[i] = peak > 1.0f ? 1.0f / peak : 1.0f;
  }
  for (std::size_t i = 0; i < n; ++i) {
    float m = 1.0f;
    // The smallest need from i to 220 samples ahead, wrapping round the loop, so the gain starts
    // falling before a peak arrives.
    for (std::size_t k = 0; k <= ahead; ++k) m = std::min(m, need[(i + k) % n]);
    lowest[i] = m;
  }
  // Averaging the look-ahead minimum over the look-ahead window keeps every sample under its
  // limit and makes the gain change without steps.
  double sum = 0;
  for (std::size_t k = 0; k <= ahead; ++k) sum += lowest[(n - k) % n];
  for (std::size_t i = 0; i < n; ++i) {
    sum += lowest[i] - lowest[(i + n - ahead - 1) % n];
    gain[i] = static_cast<float>(sum / (ahead + 1));
  }
  // A one-pole rise with an 80 ms time constant, which is 3528 samples at 44100 a second.
  const float release = 1.0f - std::exp(-1.0f / (0.08f * kRate));
  float g = 1.0f;
  // The first pass only settles g, so the loop's start carries on from the recovery at its end;
  // only the second pass scales the mix.
  for (std::size_t pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < n; ++i) {
      // g falls at once to any lower target and rises back without passing it, so g never exceeds
      // gain[i] and the limit still holds.
      g = gain[i] < g ? gain[i] : g + (gain[i] - g) * release;
      if (pass == 1) {
        mix.left[i] *= static_cast<float>(boost) * g;
        mix.right[i] *= static_cast<float>(boost) * g;
      }
    }
  }
}

}  // namespace

Stereo MakeMusic() {
  Bus drums, bass, lead, arp, pad;
  Mono kick = Kick();
  // The seed is incremented before each seeded hit, so every snare, hat and crash has its own
  // noise and each run gives the same music.
  std::uint64_t seed = 1000;
  for (int bar = 0; bar < kBars; ++bar) {
    const Section section = SectionOf(bar);
    const Chord chord = ChordOf(kProgression[bar]);
    const std::size_t barStart = bar * kBar;
    // The sample offset of a sixteenth step within this bar; steps 0 to 15 cover the bar.
    auto at = [&](int step) { return barStart + step * kStep; };
    const bool lastOfSection = bar == 3 || bar == 11 || bar == 19 || bar == 27 || bar == 35 || bar == 39;

    // Drums.
    if (bar == 0 || bar == 4 || bar == 12 || bar == 20 || bar == 28 || bar == 32) {
      drums.Add(at(0), Crash(++seed), 0.22, 0.3);
    }
    if (section == Section::Middle) {
      // Middle groove: kicks on steps 0 and 6 (and 10 in odd bars), one snare on step 8, and hats
      // on every eighth, with the off-beat ones louder.
      drums.Add(at(0), kick, 0.75, 0);
      drums.Add(at(6), kick, 0.6, 0);
      if (bar % 2 == 1) drums.Add(at(10), kick, 0.6, 0);
      drums.Add(at(8), Snare(++seed), 0.6, 0);
      for (int s = 0; s < 16; s += 2) drums.Add(at(s), ClosedHat(++seed), s % 4 == 2 ? 0.24 : 0.13, 0.25);
    } else {
      for (int s = 0; s < 16; s += 4) drums.Add(at(s), kick, 0.75, 0);
      // Bars 0 and 1 get only the kick, with no snare or hats.
      const bool backbeat = !(section == Section::Intro && bar < 2);
      if (backbeat) {
        drums.Add(at(4), Snare(++seed), 0.55, 0);
        drums.Add(at(12), Snare(++seed), 0.55, 0);
        for (int s = 2; s < 16; s += 4) drums.Add(at(s), ClosedHat(++seed), 0.24, 0.25);
      }
      if (section == Section::ThemeArp || section == Section::Finale) {
        for (int s = 1; s < 16; s += 2) drums.Add(at(s), ClosedHat(++seed), 0.09, 0.35);
      }
      // An open hat on the last eighth of every second bar, outside the intro and the middle.
      if (section != Section::Intro && bar % 2 == 1) drums.Add(at(14), OpenHat(++seed), 0.17, 0.25);
    }
    if (lastOfSection) {
      // A fill over the last beats hands over to the next part (the outro's to the intro).
      if (bar == 19 || bar == 27) {
        // Four descending toms from step 8, each struck on two sixteenths with the second softer,
        // panned from -0.3 to +0.3.
        const double toms[4] = {50, 47, 43, 40};
        for (int k = 0; k < 4; ++k) {
          drums.Add(at(8 + 2 * k), Tom(toms[k]), 0.55, -0.3 + 0.2 * k);
          drums.Add(at(9 + 2 * k), Tom(toms[k]), 0.4, -0.3 + 0.2 * k);
        }
      } else {
        // A snare roll on every sixteenth from step 12 (from step 8 in bar 39), rising 0.06 a
        // step, for example 0.49 to 0.67 from step 12.
        for (int s = bar == 39 ? 8 : 12; s < 16; ++s) {
          drums.Add(at(s), Snare(++seed), 0.25 + 0.06 * (s - 8), 0);
        }
      }
    }

    // Bass.
    const double brightness = section == Section::Intro && bar < 2 ? 0.35 : 1.0;
    if (section == Section::Middle) {
      // Each entry is {start step, length in steps, semitones above the root}. For example, {6, 2,
      // 12} plays the octave at step 6, held 1.7 steps.
      const int pattern[6][3] = {{0, 3, 0}, {3, 3, 0}, {6, 2, 12}, {8, 3, 0}, {11, 3, 7}, {14, 2, 12}};
      for (const auto& p : pattern) {
        bass.Add(at(p[0]), BassNote(chord.root + p[2], p[1] * kStepSeconds * 0.85, 1.0), 0.34, 0);
      }
    } else {
      // Eighths alternate between root and octave, each held 1.6 steps.
      for (int k = 0; k < 8; ++k) {
        bass.Add(at(2 * k), BassNote(chord.root + (k % 2 ? 12 : 0), 1.6 * kStepSeconds, brightness),
                 0.34, 0);
      }
    }

    // Arpeggio: the chord's tones rising and falling in sixteenths.
    const bool arpeggio = (section == Section::Intro && bar >= 2) || section == Section::ThemeArp ||
                          section == Section::Finale || section == Section::Outro;
    if (arpeggio) {
      int third = chord.minor ? 3 : 4;
      int base = chord.root + 12;
      while (base < 57) base += 12;
      // The base is raised by octaves until it reaches MIDI 57, so Am (45) gives 57 to 72 and F
      // (41) needs two octaves, giving 65 to 77.
      const int tones[6] = {base, base + third, base + 7, base + 12, base + 12 + third, base + 19};
      // The order climbs up through five tones and back down, twice per bar.
      const int order[8] = {0, 1, 2, 3, 4, 3, 2, 1};
      for (int s = 0; s < 16; ++s) {
        arp.Add(at(s), ArpNote(tones[order[s % 8]]), 0.085, s % 2 ? 0.45 : -0.45);
      }
    }

    // Pads under the middle part, and softly under the finale.
    if (section == Section::Middle || section == Section::Finale) {
      int third = chord.minor ? 3 : 4;
      int base = chord.root + 12;
      while (base < 52) base += 12;
      // With a floor of 52, Am's chord sits at 57 and F's at 53. The chord holds 95% of a bar, and
      // its one-second tail runs into the next bar.
      pad.Add(at(0), PadChord({base, base + third, base + 7, base + 12}, 16 * kStepSeconds * 0.95),
              section == Section::Middle ? 0.05 : 0.028);
    }

    // Lead.
    const Bar* phrase = nullptr;
    // Theme bars 4–11 and finale bars 28–35 both map to theme bars 0–7; the intro and outro get no
    // lead.
    if (section == Section::Theme || section == Section::Finale) phrase = &kTheme[(bar - 4) % 8];
    if (section == Section::ThemeArp) {
      int k = bar - 12;
      phrase = k == 6 ? &kThemeAltBar7 : k == 7 ? &kThemeAltBar8 : &kTheme[k];
    }
    if (section == Section::Middle) phrase = &kMiddle[bar - 20];
    if (phrase) {
      int eighth = 0;
      for (auto [length, note] : *phrase) {
        if (note > 0) {
          // A note spans 2 × length steps and is held 95% when longer than a quarter, 85%
          // otherwise. A one-eighth note is held 1.7 steps.
          double gate = length * 2 * kStepSeconds * (length > 2 ? 0.95 : 0.85);
          Mono voice = LeadNote(note, gate);
          lead.Add(at(eighth * 2), voice, 0.2, 0);
          if (section == Section::Finale) lead.Add(at(eighth * 2), LeadNote(note - 12, gate), 0.11, 0);
        }
        eighth += length;
      }
    }
  }

  // Lead and arpeggio echo on a dotted eighth (3 sixteenths); only the lead then also gets reverb.
  Stereo leadWet = WithReverb(PingPong(lead.sound(), 3 * kStep, 0.38f, 0.32f), 0.82, 0.55f);
  Stereo arpWet = PingPong(arp.sound(), 3 * kStep, 0.4f, 0.45f);
  Stereo padWet = WithReverb(pad.sound(), 0.88, 1.2f);
  Stereo drumsWet = WithReverb(drums.sound(), 0.7, 0.25f);

  const float kDrumLevel = 0.6f;
  Stereo mix(kLength);
  for (std::size_t i = 0; i < kLength; ++i) {
    float l = kDrumLevel * drumsWet.left[i] + bass.sound().left[i] + leadWet.left[i] + arpWet.left[i] + padWet.left[i];
    float r = kDrumLevel * drumsWet.right[i] + bass.sound().right[i] + leadWet.right[i] + arpWet.right[i] + padWet.right[i];
    mix.left[i] = l;
    mix.right[i] = r;
  }
  // Take away the slight offset that the drums' lopsided waves leave (a 10 Hz high-pass).
  float lastL = 0, lastR = 0, outL = 0, outR = 0;
  // A one-pole DC blocker, y = x - x_prev + pole × y_prev. It runs through Looped so its state at
  // the seam continues from the loop's end.
  const float pole = 1.0f - static_cast<float>(kTwoPi * 10.0 / kRate);
  mix = Looped(mix, [&](float l, float r, float& ol, float& orr) {
    outL = l - lastL + pole * outL;
    outR = r - lastR + pole * outR;
    lastL = l;
    lastR = r;
    ol = outL;
    orr = outR;
  });
  // The kick and bass would otherwise set the peak level and leave the rest of the mix quiet.
  Normalise(mix, 0.0);
  // After normalising, the mix is raised 2 dB and Limit brings every peak back to full scale.
  Limit(mix, DbToGain(2.0));
  return mix;
}
