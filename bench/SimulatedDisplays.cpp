#include "SimulatedDisplays.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>

#include "app/Globals.h"
#include "harness/Autopilot.h"
#include "harness/GameRun.h"
#include "physics/UserData.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Events.h"
#include "platform/loop/StepSchedule.h"
#include "render/MotionKey.h"

namespace {

constexpr double STEP_MS = 1000.0 / 85;
constexpr int STARS = 100;
constexpr int INPUT_EVENTS = 2000;
// A thing counts as moving at constant speed over a stretch of steps when each step moves it
// at least MOVING_PX pixels, all alike to within SAME_STEP of a step (the rounding of the
// positions aside).
constexpr float MOVING_PX = 0.5f;
constexpr float SAME_STEP = 0.002f;

double ProcessMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Place {
  float x = 0, y = 0;
};

// Where each tracked thing stood at each step, and where each picture showed it.
struct Trace {
  std::vector<std::map<std::uint64_t, Place>> steps;  // by step
  std::vector<int> states;                            // the game's state at each step
  struct Picture {
    double at = 0;
    int latest = -1;  // the last step run, -1 before the first
    double fraction = 1;
    std::map<std::uint64_t, Place> today, smooth;
  };
  std::vector<Picture> pictures;
};

std::vector<std::uint64_t> TrackedKeys() {
  std::vector<std::uint64_t> keys;
  for (int i = 0; i < STARS; ++i) keys.push_back(MotionKey(MotionKind::Star, i));
  if (!physicsWorld) return keys;
  for (b2Body* body = physicsWorld->GetBodyList(); body; body = body->GetNext()) {
    const TUserData* tag = UserDataOf(body);
    if (tag && tag->Name == "comet") keys.push_back(MotionKey(MotionKind::Body, tag->_serial));
  }
  return keys;
}

bool IsStar(std::uint64_t key) { return key >> 56 == static_cast<std::uint64_t>(MotionKind::Star); }

std::vector<double> Refreshes(double hz, double untilMs) {
  std::vector<double> times;
  std::mt19937 random(21);
  std::uniform_real_distribution<double> gap(7, 21);
  for (double t = 0; t < untilMs;) {
    times.push_back(t);
    t += hz > 0 ? 1000 / hz : gap(random);
  }
  return times;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1)))];
}

// Steps a..b (inclusive) each moved the thing by the same amount, and it was there in all.
bool SteadyOver(const Trace& trace, std::uint64_t key, int a, int b) {
  if (a < 1) return false;
  // A new screen begins its pictures afresh.
  if (trace.states[static_cast<std::size_t>(a - 1)] != trace.states[static_cast<std::size_t>(b)]) {
    return false;
  }
  Place step{};
  for (int k = a; k <= b; ++k) {
    const auto& now = trace.steps[static_cast<std::size_t>(k)];
    const auto& before = trace.steps[static_cast<std::size_t>(k - 1)];
    const auto n = now.find(key), p = before.find(key);
    if (n == now.end() || p == before.end()) return false;
    const Place d{n->second.x - p->second.x, n->second.y - p->second.y};
    if (std::hypot(d.x, d.y) > MOTION_JUMP) return false;
    const float length = std::hypot(d.x, d.y);
    if (length < MOVING_PX) return false;
    if (k > a && std::hypot(d.x - step.x, d.y - step.y) > SAME_STEP * length) return false;
    step = d;
  }
  return true;
}

// The median over the tracked things of the coefficient of variation of the distance each
// covers from one picture to the next, counted where it moved at constant speed. The distance
// is taken over what the thing's speed makes of the time between the pictures (on a display of
// a fixed rate, the same thing but for a comet's slow loss of speed): on a variable refresh an
// even motion covers more in a longer gap.
double Evenness(const Trace& trace, bool stars, bool smooth) {
  std::map<std::uint64_t, std::vector<double>> distances;
  for (std::size_t i = 1; i < trace.pictures.size(); ++i) {
    const auto& a = trace.pictures[i - 1];
    const auto& b = trace.pictures[i];
    if (a.latest < 1 || b.latest < 1) continue;
    const auto& from = smooth ? a.smooth : a.today;
    const auto& to = smooth ? b.smooth : b.today;
    for (const auto& [key, place] : to) {
      if (IsStar(key) != stars) continue;
      const auto before = from.find(key);
      if (before == from.end()) continue;
      // Every step between the two pictures' earliest and latest places moved it alike.
      if (!SteadyOver(trace, key, a.latest - 1, b.latest)) continue;
      // Over what the thing's own speed at the time makes of the gap: a comet slows a little.
      const Place& now = trace.steps[static_cast<std::size_t>(b.latest)].at(key);
      const Place& last = trace.steps[static_cast<std::size_t>(b.latest - 1)].at(key);
      const double perStep = std::hypot(now.x - last.x, now.y - last.y);
      distances[key].push_back(std::hypot(place.x - before->second.x, place.y - before->second.y) /
                               (perStep * (b.at - a.at) / STEP_MS));
    }
  }
  std::vector<double> cvs;
  for (const auto& [key, d] : distances) {
    if (d.size() < 20) continue;
    double mean = 0;
    for (double x : d) mean += x;
    mean /= static_cast<double>(d.size());
    if (mean <= 0) continue;
    double var = 0;
    for (double x : d) var += (x - mean) * (x - mean);
    cvs.push_back(std::sqrt(var / static_cast<double>(d.size())) / mean);
  }
  return Percentile(cvs, 0.5);
}

// Input to picture: from a key's event to the present of the first picture that shows anything
// of the step that read it. Today a key is read by the pump at the end of the step after it
// came, used by the next step, whose picture is presented as it ends. With pictures at the
// display's refresh a key is read just before the first step run after it, and shows in the
// first picture that gives that step any weight (the picture of the same refresh, unless it
// shows the step before in full).
std::pair<double, double> InputToPicture(const std::vector<double>& refreshes,
                                         const std::vector<int>& stepsAt, const Trace& trace,
                                         bool smooth) {
  std::mt19937 random(85);
  const double end = refreshes.back() - 100;
  std::uniform_real_distribution<double> when(500, end);
  std::vector<double> latencies;
  for (int i = 0; i < INPUT_EVENTS; ++i) {
    const double e = when(random);
    if (smooth) {
      std::size_t r = 0;
      while (r < refreshes.size() && (refreshes[r] < e || stepsAt[r] == 0)) ++r;
      if (r == refreshes.size()) continue;
      const int reader = trace.pictures[r].latest - stepsAt[r] + 1;
      while (r < refreshes.size() && trace.pictures[r].latest == reader &&
             trace.pictures[r].fraction <= 0) {
        ++r;
      }
      if (r < refreshes.size()) latencies.push_back(refreshes[r] - e);
    } else {
      const double readAt = std::ceil(e / STEP_MS) * STEP_MS;  // the pump after the step
      const double usedAt = readAt + STEP_MS;                  // the next step
      latencies.push_back(usedAt - e);
    }
  }
  return {Percentile(latencies, 0.5), Percentile(latencies, 0.99)};
}

void Counts(const Trace& trace, int steps, DisplayFigures& today, DisplayFigures& smooth) {
  std::vector<bool> shownToday(static_cast<std::size_t>(steps), false);
  std::vector<bool> shownSmooth(static_cast<std::size_t>(steps), false);
  for (std::size_t i = 0; i < trace.pictures.size(); ++i) {
    const auto& p = trace.pictures[i];
    if (p.latest < 0) continue;
    shownToday[static_cast<std::size_t>(p.latest)] = true;
    if (p.fraction > 0) shownSmooth[static_cast<std::size_t>(p.latest)] = true;
    if (p.fraction < 1 && p.latest > 0) shownSmooth[static_cast<std::size_t>(p.latest - 1)] = true;
    if (i > 0) {
      const auto& q = trace.pictures[i - 1];
      if (q.latest == p.latest) ++today.repeated;
      if (q.latest == p.latest && q.fraction == p.fraction) ++smooth.repeated;
    }
  }
  // The last step may not have had its refresh yet.
  for (int k = 0; k + 1 < steps; ++k) {
    if (!shownToday[static_cast<std::size_t>(k)]) ++today.neverShown;
    if (!shownSmooth[static_cast<std::size_t>(k)]) ++smooth.neverShown;
  }
  today.pictures = smooth.pictures = static_cast<int>(trace.pictures.size());
  today.steps = smooth.steps = steps;
}

// The benchmark's game: the autopilot playing from `seed`, drawn by the real GL renderer.
struct AutopilotGame {
  explicit AutopilotGame(int seed) : run(Options(seed)) { run.setInput(&pilot); }
  static GameRunOptions Options(int seed) {
    GameRunOptions options;
    options.seed = seed;
    options.backend = GraphicsBackend::GL;
    return options;
  }
  TAutopilot pilot;
  TGameRun run;
};

// One picture a step, drawn and shown as each step ends: processor time per picture.
double TodaysCpuPerStep(int seed, int steps) {
  AutopilotGame game(seed);
  const double start = ProcessMs();
  game.run.runUntil(steps);
  return (ProcessMs() - start) / std::max(1, game.run.frame());
}

DisplayResult PlayOn(const char* name, double hz, int seed, int steps) {
  DisplayResult result;
  result.name = name;
  result.hz = hz;
  AutopilotGame game(seed);
  TGameRun& run = game.run;
  SetPictureMode(true);

  const double gameMs = steps * STEP_MS;
  const std::vector<double> refreshes = Refreshes(hz, gameMs);
  std::vector<int> stepsAt;
  Trace trace;
  StepSchedule schedule(STEP_MS, 6);
  int latest = -1;
  double cpu = 0;
  // Processor time is counted for the loop's own work only: the steps and the pictures, not the
  // benchmark's record of where everything stood.
  for (const double now : refreshes) {
    double before = ProcessMs();
    const int due = schedule.due(now);
    for (int i = 0; i < due && !run.ended(); ++i) {
      PumpEvents();
      run.feedInput();
      run.playFrame();
      run.account();
      cpu += ProcessMs() - before;
      ++latest;
      trace.states.push_back(run.state());
      auto& places = trace.steps.emplace_back();
      for (const std::uint64_t key : TrackedKeys()) {
        Place p;
        if (ShownPlace(key, 1, p.x, p.y)) places[key] = p;
      }
      before = ProcessMs();
    }
    const double fraction = schedule.fraction(now);
    PresentPicture(fraction);
    cpu += ProcessMs() - before;
    stepsAt.push_back(due);
    auto& picture = trace.pictures.emplace_back();
    picture.at = now;
    picture.latest = latest;
    picture.fraction = fraction;
    if (latest >= 0) {
      for (const auto& [key, place] : trace.steps.back()) {
        Place p;
        if (ShownPlace(key, fraction, p.x, p.y)) picture.smooth[key] = p;
        picture.today[key] = place;
      }
    }
  }
  SetPictureMode(false);

  const int ran = latest + 1;
  Counts(trace, ran, result.today, result.smooth);
  for (const bool smooth : {false, true}) {
    DisplayFigures& f = smooth ? result.smooth : result.today;
    f.evennessStar = Evenness(trace, true, smooth);
    f.evennessComet = Evenness(trace, false, smooth);
    std::tie(f.inputP50Ms, f.inputP99Ms) = InputToPicture(refreshes, stepsAt, trace, smooth);
  }
  result.smooth.cpuMsPerPicture = cpu / static_cast<double>(refreshes.size());
  result.smooth.cpuMsPerSecond = cpu / (gameMs / 1000);
  return result;
}

}  // namespace

std::vector<DisplayResult> RunDisplays(int seed, int steps) {
  const std::pair<const char*, double> displays[] = {
      {"60 Hz", 60},   {"59.94 Hz", 59.94}, {"75 Hz", 75},  {"85 Hz", 85},
      {"120 Hz", 120}, {"144 Hz", 144},     {"165 Hz", 165}, {"variable 7-21 ms", 0}};
  std::vector<DisplayResult> results;
  // Today's processor time is measured just before and just after each display's game, and the
  // two averaged: whatever else the machine does drifts over a run of the benchmark, and each
  // display is compared with today's loop under the same load.
  double before = TodaysCpuPerStep(seed, steps);
  for (const auto& [name, hz] : displays) {
    DisplayResult result = PlayOn(name, hz, seed, steps);
    const double after = TodaysCpuPerStep(seed, steps);
    result.today.cpuMsPerPicture = (before + after) / 2;
    result.today.cpuMsPerSecond = result.today.cpuMsPerPicture * 85;
    results.push_back(result);
    before = after;
  }
  return results;
}

void PrintDisplays(const std::vector<DisplayResult>& results) {
  std::printf("\n  Simulated displays (game's virtual clock; today = a picture a step, the last shown)\n");
  std::printf("  %-17s %-6s %7s %7s %9s %9s %7s %7s %8s %8s\n", "display", "", "star cv",
              "comet cv", "repeated", "unshown", "in p50", "in p99", "cpu/pic", "cpu/s");
  for (const DisplayResult& r : results) {
    for (const bool smooth : {false, true}) {
      const DisplayFigures& f = smooth ? r.smooth : r.today;
      std::printf("  %-17s %-6s %7.3f %8.3f %5d/%-4d %4d/%-4d %7.1f %7.1f %8.3f %8.1f\n",
                  smooth ? "" : r.name.c_str(), smooth ? "smooth" : "today", f.evennessStar,
                  f.evennessComet, f.repeated, f.pictures, f.neverShown, f.steps, f.inputP50Ms,
                  f.inputP99Ms, f.cpuMsPerPicture, f.cpuMsPerSecond);
    }
  }
  std::printf("  (cv: coefficient of variation of the distance a picture; in: input to picture, ms;\n"
              "   cpu: process time in ms per presented picture and per second of game time)\n");
}

void JsonDisplays(std::FILE* out, const std::vector<DisplayResult>& results) {
  std::fprintf(out, "  \"displays\": [\n");
  for (std::size_t i = 0; i < results.size(); ++i) {
    const DisplayResult& r = results[i];
    std::fprintf(out, "    {\"name\": \"%s\", \"hz\": %.2f", r.name.c_str(), r.hz);
    for (const bool smooth : {false, true}) {
      const DisplayFigures& f = smooth ? r.smooth : r.today;
      std::fprintf(out,
                   ", \"%s\": {\"evennessStar\": %.4f, \"evennessComet\": %.4f, \"pictures\": %d, "
                   "\"repeated\": %d, \"steps\": %d, \"neverShown\": %d, \"inputP50Ms\": %.2f, "
                   "\"inputP99Ms\": %.2f, \"cpuMsPerPicture\": %.4f, \"cpuMsPerSecond\": %.2f}",
                   smooth ? "smooth" : "today", f.evennessStar, f.evennessComet, f.pictures,
                   f.repeated, f.steps, f.neverShown, f.inputP50Ms, f.inputP99Ms,
                   f.cpuMsPerPicture, f.cpuMsPerSecond);
    }
    std::fprintf(out, "}%s\n", i + 1 < results.size() ? "," : "");
  }
  std::fprintf(out, "  ],\n");
}
