// starwrack-bench: the game's own numbers on an autopilot game of all three waves, played with a
// virtual clock and a fixed seed, once drawing through GL under the offscreen driver and once
// with the drawing dropped at the backend. Prints one table and writes it as JSON.
//
//   starwrack-bench [--json FILE] [--seed N] [--max-frames N] [--launches N] [--shots DIR]
//                   [--display-steps N] [--displays-only]
//
// With --shots the GL run also saves the title and a moment of each wave as PNG files, the same
// frames from run to run: pictures to compare before and after a change to the drawing.
//
// The game's work per frame is the wall time of one turn of the main loop on the main thread.
// The physics floor steps a copy of the game's world, made every frame of play, alone: the
// engine's share that no game around it can avoid. Allocations are counted on the main thread
// through a replaced operator new. The GL run also counts the processor time of the whole
// process, the driver's threads included, per frame; a third, paced run plays the title and
// some of the first wave at 85 frames a second in real time and records frame-to-frame times,
// beside those of a thread that only sleeps to the same period: the machine's own late
// wake-ups. Last the game is shown on simulated displays of several refresh rates (see
// SimulatedDisplays.h), for the first --display-steps steps. The first frame is timed from the moment this program starts
// a fresh copy of itself that runs the game's own start-up until its first frame is presented.
#include <box2d/b2_body.h>
#include <box2d/b2_world.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AllocationCounter.h"
#include "SimulatedDisplays.h"
#include "WorldCopy.h"
#include "app/Globals.h"
#include "app/Startup.h"
#include "fsm/StateIds.h"
#include "harness/Autopilot.h"
#include "harness/GameRun.h"
#include "physics/Settings.h"
#include "physics/UserData.h"
#include "platform/loop/FrameSchedule.h"
#include "platform/graphics/Graphics.h"
#include "render/ParticleList.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// The first frames of a wave: its world is made and its first ten comets are cut out.
constexpr int WAVE_START_FRAMES = 3;
// Play counts as steady once a wave has run a second.
constexpr int STEADY_AFTER_FRAMES = 85;

// The targets this game keeps.
constexpr double TARGET_FLOOR_RATIO = 1.5;
constexpr double TARGET_P99_MS = 1.0;
constexpr double TARGET_WORST_MS = 4.0;
constexpr int TARGET_DRAW_CALLS = 40;
constexpr double TARGET_FIRST_FRAME_MS = 300;
constexpr double TARGET_RSS_MB = 100;
// Processor time of the whole process (every thread, the GL driver's among them) per frame.
// Play: half of what a peer GL shooter of Debian's spends per frame under the same software
// driver (11 to 13 ms on two cores at 800 x 600). The title, with almost nothing moving: 2 ms.
constexpr double TARGET_PLAY_PROCESS_MS = 5.5;
constexpr double TARGET_TITLE_PROCESS_MS = 2.0;
// The paced run: 85 frames a second held, frame to frame within the period at the 99th
// percentile. The system's timer may wake the loop a little late, which the next, shorter wait
// makes up; the allowance is for that.
constexpr double FRAME_BUDGET_MS = 1000.0 / 85.0;
constexpr double WAKE_UP_ALLOWANCE_MS = 0.5;
// How long the paced run plays, in frames from start-up: the title, the first wave's intro and
// about fifteen seconds of its play.
constexpr int PACED_FRAMES = 85 * 17;

struct Options {
  std::string json = "starwrack-bench.json";
  int seed = 1;
  int maxFrames = 85 * 60 * 12;  // twelve minutes of play at most
  int launches = 5;
  std::string shots;  // folder for the screenshots; none when empty
  int displaySteps = 85 * 25;  // the title, the first wave's intro and some of its play
  bool displaysOnly = false;
};

// The frames the screenshots show, by state and frame within it: the title once its letters
// have swung a while, and each wave well under way.
struct Shot {
  int state;
  int inState;
  const char* name;
};
constexpr Shot kShots[] = {{STATE_INTRO, 80, "title.png"},
                           {STATE_PLAY_WAVE1, 400, "wave1.png"},
                           {STATE_PLAY_WAVE2, 400, "wave2.png"},
                           {STATE_PLAY_WAVE3, 400, "wave3.png"}};

struct Frame {
  double ms = 0;     // wall time of the frame
  double cpuMs = 0;  // processor time of the game's thread in the frame
  double processMs = 0;  // processor time of the whole process in the frame, all threads
  double intervalMs = 0;  // paced run: from the start of the last frame to this one's
  int state = 0;
  int inState = 0;  // frames since the state became current
  long allocations = 0;
  int drawCalls = 0;
  int vertices = 0;
  int particles = 0;
  int comets = 0;
  double stepMs = -1;   // the game's own physics step, as the engine timed it
  double floorMs = -1;  // a copy of the world stepped alone (processor time)
};

struct Run {
  std::vector<Frame> frames;
  // Paced run: frame to frame of a thread beside the game that only sleeps to deadlines of the
  // same period, half a period after the game's. Its late wake-ups are the machine's, which
  // no loop on it can be quicker than.
  std::vector<double> sleeperIntervalsMs;
  double peakAnonMb = 0;
  GameRunTotals totals;
  bool wave3Played = false;
  double wallSeconds = 0;
};

bool IsPlay(int state) {
  return state == STATE_PLAY_WAVE1 || state == STATE_PLAY_WAVE2 || state == STATE_PLAY_WAVE3;
}

double Ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Processor time of the calling thread: what the game's work costs, whatever else the machine
// runs meanwhile.
double ThreadMs() { return ClockMs(CLOCK_THREAD_CPUTIME_ID); }

// Resident anonymous memory now: the heap and the buffers, without the code of the libraries.
double AnonymousMb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "RssAnon: %ld kB", &kb) == 1) break;
  }
  std::fclose(status);
  return static_cast<double>(kb) / 1024.0;
}

int CountComets() {
  int n = 0;
  if (!physicsWorld) return 0;
  for (const b2Body* b = physicsWorld->GetBodyList(); b; b = b->GetNext()) {
    if (KindOf(b) == "comet") ++n;
  }
  return n;
}

// The world as it is now, copied and stepped alone: two steps to make the contacts and warm
// them up as the game's world has them, then the timed one.
double PhysicsFloorMs() {
  std::unique_ptr<b2World> copy = CopyWorld(*physicsWorld);
  const float dt = 1.0f / settings->hz;
  for (int i = 0; i < 2; ++i) copy->Step(dt, settings->velocityIterations, settings->positionIterations);
  const double start = ThreadMs();
  copy->Step(dt, settings->velocityIterations, settings->positionIterations);
  return ThreadMs() - start;
}

// Processor time of the whole process: the GL driver draws on threads of its own.
double ProcessMs() { return ClockMs(CLOCK_PROCESS_CPUTIME_ID); }

// Plays from start-up until the third wave has been played to its end (or the frame limit).
// A paced run holds the loop to 85 frames a second in real time as the game does, deadlines a
// period apart, while the game's own clock still moves a frame at a time.
Run PlayGame(const Options& options, GraphicsBackend backend, bool measureFloor,
             bool paced = false) {
  Run run;
  GameRunOptions runOptions;
  runOptions.seed = options.seed;
  runOptions.backend = backend;
  TGameRun game(std::move(runOptions));
  TAutopilot pilot;
  game.setInput(&pilot);
  run.frames.reserve(static_cast<std::size_t>(options.maxFrames));

  const auto wallStart = SteadyClock::now();
  int state = game.state();
  int inState = 0;
  const int maxFrames = paced ? std::min(options.maxFrames, PACED_FRAMES) : options.maxFrames;
  FrameSchedule schedule(std::chrono::duration_cast<SteadyClock::duration>(
      std::chrono::duration<double, std::milli>(FRAME_BUDGET_MS)));
  schedule.restart(SteadyClock::now());
  SteadyClock::time_point lastStart{};
  std::atomic<bool> sleeping{paced}, playing{false};
  std::thread sleeper;
  if (paced) {
    run.sleeperIntervalsMs.reserve(static_cast<std::size_t>(maxFrames) + 100);
    sleeper = std::thread([&run, &sleeping, &playing, period = schedule.period()] {
      FrameSchedule own(period);
      SteadyClock::time_point last = SteadyClock::now() + period / 2;
      own.restart(last);
      std::this_thread::sleep_until(last);
      while (sleeping.load(std::memory_order_relaxed)) {
        std::this_thread::sleep_until(own.next(SteadyClock::now()));
        const auto now = SteadyClock::now();
        if (playing.load(std::memory_order_relaxed) &&
            run.sleeperIntervalsMs.size() < run.sleeperIntervalsMs.capacity()) {
          run.sleeperIntervalsMs.push_back(Ms(now - last));
        }
        last = now;
      }
    });
  }
  while (!game.ended() && game.frame() < maxFrames) {
    if (paced) {
      const auto now = SteadyClock::now();
      const auto due = schedule.next(now);
      if (due > now) std::this_thread::sleep_until(due);
    }
    game.feedInput();
    const long allocationsBefore = AllocationsOnThisThread();
    const double cpuStart = ThreadMs();
    const double processStart = ProcessMs();
    const auto start = SteadyClock::now();
    game.playFrame();
    const auto end = SteadyClock::now();
    const double cpuEnd = ThreadMs();
    const double processEnd = ProcessMs();
    const long allocations = AllocationsOnThisThread() - allocationsBefore;
    game.account();

    Frame f;
    f.ms = Ms(end - start);
    f.cpuMs = cpuEnd - cpuStart;
    f.processMs = processEnd - processStart;
    if (lastStart != SteadyClock::time_point{}) f.intervalMs = Ms(start - lastStart);
    lastStart = start;
    f.allocations = allocations;
    const int now = game.state();
    if (now != state) {
      // The frame of a switch already belongs to the new state: its Enter and Update ran.
      if (state == STATE_PLAY_WAVE3) run.wave3Played = true;
      state = now;
      inState = 0;
    }
    f.state = state;
    f.inState = inState++;
    playing.store(IsPlay(state), std::memory_order_relaxed);
    if (backend == GraphicsBackend::GL && !options.shots.empty()) {
      for (const Shot& shot : kShots) {
        if (shot.state == f.state && shot.inState == f.inState &&
            !SaveScreenshot((std::filesystem::path(options.shots) / shot.name).string())) {
          std::fprintf(stderr, "starwrack-bench: cannot save %s\n", shot.name);
        }
      }
    }
    const GraphicsStats stats = LastFrameStats();
    f.drawCalls = stats.drawCalls;
    f.vertices = stats.vertices;
    f.particles = particleList.count();
    if (IsPlay(state) && physicsWorld) {
      f.comets = CountComets();
      f.stepMs = physicsWorld->GetProfile().step;
      if (measureFloor) f.floorMs = PhysicsFloorMs();
    }
    run.frames.push_back(f);
    if (game.frame() % 85 == 0) run.peakAnonMb = std::max(run.peakAnonMb, AnonymousMb());
    if (run.wave3Played) break;
  }
  if (sleeper.joinable()) {
    sleeping = false;
    sleeper.join();
  }
  run.totals = game.totals();
  run.wallSeconds = std::chrono::duration<double>(SteadyClock::now() - wallStart).count();
  return run;
}

struct Stats {
  int count = 0;
  double median = 0, p99 = 0, worst = 0, mean = 0;
};

Stats Summarise(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  s.count = static_cast<int>(n);
  s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  s.p99 = v[static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n))) - 1];
  s.worst = v.back();
  double sum = 0;
  for (double x : v) sum += x;
  s.mean = sum / static_cast<double>(n);
  return s;
}

template <class Pick, class Keep>
Stats Over(const Run& run, Pick pick, Keep keep) {
  std::vector<double> v;
  for (const Frame& f : run.frames) {
    if (keep(f)) v.push_back(pick(f));
  }
  return Summarise(std::move(v));
}

bool Steady(const Frame& f) { return IsPlay(f.state) && f.inState >= STEADY_AFTER_FRAMES; }
// The title once the driver has made its code for what the title draws: its first frames are
// start-up's.
constexpr int TITLE_WARM_UP_FRAMES = 10;
bool Title(const Frame& f) { return f.state == STATE_INTRO && f.inState >= TITLE_WARM_UP_FRAMES; }
bool PacedPlay(const Frame& f) { return IsPlay(f.state) && f.intervalMs > 0; }
bool WaveStart(const Frame& f) { return IsPlay(f.state) && f.inState < WAVE_START_FRAMES; }
bool Any(const Frame&) { return true; }

// The worst frame of the run and the state it was in.
template <class Pick>
const Frame& Worst(const Run& run, Pick pick) {
  return *std::max_element(run.frames.begin(), run.frames.end(),
                           [&](const Frame& a, const Frame& b) { return pick(a) < pick(b); });
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// What a launch reports when its first frame is presented: the time, and the processor time
// the process has used so far (all its threads), which other work on the machine hardly moves.
void ReportPresented() {
  std::printf("%.3f %.3f\n", ClockMs(CLOCK_MONOTONIC), ClockMs(CLOCK_PROCESS_CPUTIME_ID));
  std::fflush(stdout);
}

// The child's side of a launch: the game's own start-up and first frame, then the time.
int FirstFrameChild() {
  StartUp(StartupOptions{});
  RunFrame();
  // The frame is presented once the driver has done its work; a one-pixel read waits for it.
  ReadPixels(0, 0, 1, 1);
  ReportPresented();
  ShutDown();
  return 0;
}

// The same for the display alone: opened, cleared and presented, nothing of the game. What the
// system's GL driver needs before any frame can be seen.
int BareFrameChild() {
  OpenGraphics(SCREEN_WIDTH, SCREEN_HEIGHT, 32, SCREEN_HZ, 0);
  ClearScreen();
  FlipScreen();
  ReadPixels(0, 0, 1, 1);
  ReportPresented();
  CloseGraphics();
  return 0;
}

struct Launch {
  double wallMs = -1;  // from the start of the process to its first presented frame
  double cpuMs = -1;   // processor time used until then
  double peakRssMb = 0;  // the most the process ever held resident
};

// Starts this program afresh in `mode` and times it to its first presented frame; negative
// times when the launch failed.
Launch TimeFirstFrame(const char* self, const char* mode) {
  int out[2];
  if (pipe(out) != 0) return {};
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const double start = ClockMs(CLOCK_MONOTONIC);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    // The game reads "highscore.bin" where it runs; a launch must not touch one here.
    if (chdir(folder.c_str()) != 0) _exit(126);
    execl(self, self, mode, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[128];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Launch launch;
  double presented = 0, cpu = 0;
  if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(text.c_str(), "%lf %lf", &presented, &cpu) != 2) {
    return launch;
  }
  launch.wallMs = presented - start;
  launch.cpuMs = cpu;
  launch.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return launch;
}

// ---- the report -----------------------------------------------------------------------------

struct Report {
  Run gl, null, paced;
  Stats firstFrame, bareFrame, firstFrameCpu, bareFrameCpu;
  Stats bareRss;  // peak resident memory of the display alone
  std::vector<DisplayResult> displays;
  double peakRssMb = 0;
  double peakAnonMb = 0;
};

// One line of the table: median, 99th percentile and worst (or most) of a measure.
struct Row {
  const char* label;
  const char* key;  // its name in the JSON
  Stats stats;
  const char* verdict = "";  // "ok" or "MISSED" where a target applies
};

const char* Mark(bool met) { return met ? "ok" : "MISSED"; }

double WallMs(const Frame& f) { return f.ms; }
double CpuMs(const Frame& f) { return f.cpuMs; }

std::vector<Row> FrameRows(const Report& r) {
  auto steps = [](const Frame& f) { return f.stepMs; };
  auto floor = [](const Frame& f) { return f.floorMs; };
  std::vector<Row> rows = {
      {"steady play, GL, wall time", "steadyGLWall", Over(r.gl, WallMs, Steady)},
      {"steady play, GL dropped", "steadyDropped", Over(r.null, CpuMs, Steady)},
      {"  the same in wall time", "steadyDroppedWall", Over(r.null, WallMs, Steady)},
      {"  of it the physics step (engine's timer)", "physicsStepInGame", Over(r.null, steps, Steady)},
      {"physics floor: the world stepped alone", "physicsFloor", Over(r.null, floor, Steady)},
      {"wave start, GL, wall time", "waveStartGLWall", Over(r.gl, WallMs, WaveStart)},
      {"wave start, GL dropped", "waveStartDropped", Over(r.null, CpuMs, WaveStart)},
      {"any frame, GL, wall time", "anyGLWall", Over(r.gl, WallMs, Any)},
      {"any frame, GL dropped", "anyDropped", Over(r.null, CpuMs, Any)},
  };
  rows[1].verdict = Mark(rows[1].stats.count > 0 && rows[1].stats.p99 < TARGET_P99_MS);
  rows[6].verdict = Mark(rows[6].stats.worst < TARGET_WORST_MS);
  rows[8].verdict = Mark(rows[8].stats.worst < TARGET_WORST_MS);
  return rows;
}

double ProcessTimeMs(const Frame& f) { return f.processMs; }
double IntervalMs(const Frame& f) { return f.intervalMs; }

// The paced run's 99th percentile may reach the period and the allowance, or, on a machine
// that wakes even an idle thread later than that, as far as that thread's.
double PacedP99Limit(const Stats& sleeper) {
  return std::max(FRAME_BUDGET_MS + WAKE_UP_ALLOWANCE_MS, sleeper.p99);
}

// What drawing costs the whole process, and whether the pace holds. Processor time is judged
// by its mean, the whole run's time over its frames: the driver's threads may finish a frame's
// drawing during the next.
std::vector<Row> DrawingRows(const Report& r) {
  std::vector<Row> rows = {
      {"steady play, GL, process time (all threads)", "steadyGLProcess",
       Over(r.gl, ProcessTimeMs, Steady)},
      {"title, GL, process time (all threads)", "titleGLProcess", Over(r.gl, ProcessTimeMs, Title)},
      {"paced play, frame to frame (wall time)", "pacedInterval",
       Over(r.paced, IntervalMs, PacedPlay)},
      {"  a thread beside it that only sleeps", "pacedSleeperInterval",
       Summarise(r.paced.sleeperIntervalsMs)},
  };
  rows[0].verdict = Mark(rows[0].stats.count > 0 && rows[0].stats.mean <= TARGET_PLAY_PROCESS_MS);
  rows[1].verdict = Mark(rows[1].stats.count > 0 && rows[1].stats.mean <= TARGET_TITLE_PROCESS_MS);
  rows[2].verdict = Mark(rows[2].stats.count > 0 && rows[2].stats.p99 <= PacedP99Limit(rows[3].stats));
  return rows;
}

std::vector<Row> CountRows(const Report& r) {
  auto calls = [](const Frame& f) { return static_cast<double>(f.drawCalls); };
  auto vertices = [](const Frame& f) { return static_cast<double>(f.vertices); };
  auto particles = [](const Frame& f) { return static_cast<double>(f.particles); };
  auto comets = [](const Frame& f) { return static_cast<double>(f.comets); };
  auto allocations = [](const Frame& f) { return static_cast<double>(f.allocations); };
  std::vector<Row> rows = {
      {"GL draw calls, steady play", "drawCallsSteady", Over(r.gl, calls, Steady)},
      {"GL draw calls, any frame", "drawCallsAny", Over(r.gl, calls, Any)},
      {"vertices, steady play", "verticesSteady", Over(r.gl, vertices, Steady)},
      {"particles, steady play", "particlesSteady", Over(r.null, particles, Steady)},
      {"comets, steady play", "cometsSteady", Over(r.null, comets, Steady)},
      {"heap allocations, steady play", "allocationsSteady", Over(r.null, allocations, Steady)},
      {"heap allocations, wave start", "allocationsWaveStart", Over(r.null, allocations, WaveStart)},
  };
  rows[1].verdict = Mark(rows[1].stats.worst <= TARGET_DRAW_CALLS);
  rows[5].verdict = Mark(rows[5].stats.count > 0 && rows[5].stats.worst == 0);
  if (!AllocationsCounted()) rows.resize(5);
  return rows;
}

// The steady frames with at least one allocation.
int FramesAllocating(const Run& run) {
  int n = 0;
  for (const Frame& f : run.frames) n += Steady(f) && f.allocations > 0;
  return n;
}

void PrintRows(const char* heading, const char* worst, const std::vector<Row>& rows) {
  std::printf("\n  %-46s %9s %9s %9s\n", heading, "median", "p99", worst);
  for (const Row& row : rows) {
    std::printf("  %-46s %9.3f %9.3f %9.3f  %s\n", row.label, row.stats.median, row.stats.p99,
                row.stats.worst, row.verdict);
  }
}

void Print(const Report& r, const Options& options) {
  const std::vector<Row> frames = FrameRows(r);
  const double ratio = frames[4].stats.median > 0 ? frames[1].stats.median / frames[4].stats.median : 0;
  const Frame& glWorst = Worst(r.gl, WallMs);
  const Frame& nullWorst = Worst(r.null, CpuMs);

  std::printf("\nSTARWRACK benchmark: seed %d, %d frames (%.1f s of game time), wave 3 %s\n",
              options.seed, static_cast<int>(r.null.frames.size()),
              static_cast<double>(r.null.frames.size()) / 85.0,
              r.null.wave3Played ? "played to its end" : "NOT reached");
  std::printf("  %d kills, %d deaths, score %d; the GL and the dropped run played %s\n",
              r.null.totals.kills, r.null.totals.deaths, r.null.totals.score,
              r.gl.totals.trace == r.null.totals.trace ? "the same game" : "DIFFERENT games");
  std::printf("  Times are processor time of the game's thread unless marked wall time.\n");
  PrintRows("milliseconds per frame", "worst", frames);
  std::printf("  %-46s %9.2f (at most %.1f)  %s\n", "steady play GL dropped / physics floor",
              ratio, TARGET_FLOOR_RATIO, Mark(ratio > 0 && ratio <= TARGET_FLOOR_RATIO));
  std::printf("  %-46s state %d, its frame %d (GL); state %d, its frame %d (dropped)\n",
              "worst frames in", glWorst.state, glWorst.inState, nullWorst.state,
              nullWorst.inState);
  const std::vector<Row> drawing = DrawingRows(r);
  PrintRows("drawing, milliseconds per frame", "worst", drawing);
  std::printf("  %-46s %9.3f (at most %.1f)  %s\n", "  play: process time per frame, mean",
              drawing[0].stats.mean, TARGET_PLAY_PROCESS_MS, drawing[0].verdict);
  std::printf("  %-46s %9.3f (at most %.1f)  %s\n", "  title: process time per frame, mean",
              drawing[1].stats.mean, TARGET_TITLE_PROCESS_MS, drawing[1].verdict);
  std::printf("  %-46s %9.3f (at most %.2f + %.1f, or the sleeper's %.3f)  %s\n",
              "  paced play: p99 frame to frame", drawing[2].stats.p99, FRAME_BUDGET_MS,
              WAKE_UP_ALLOWANCE_MS, drawing[3].stats.p99, drawing[2].verdict);
  PrintRows("per frame", "most", CountRows(r));
  if (AllocationsCounted()) {
    std::printf("  %-46s %d of %d\n", "steady frames that allocate", FramesAllocating(r.null),
                Over(r.null, WallMs, Steady).count);
  } else {
    std::printf("  %-46s not counted in this build\n", "heap allocations");
  }
  std::printf("\n  %-46s %9.1f ms median, %.1f ms worst of %d  %s\n",
              "process start to first presented frame", r.firstFrame.median, r.firstFrame.worst,
              r.firstFrame.count,
              Mark(r.firstFrame.count > 0 && r.firstFrame.worst <= TARGET_FIRST_FRAME_MS));
  std::printf("  %-46s %9.1f ms median\n", "  processor time until then (all threads)",
              r.firstFrameCpu.median);
  std::printf("  %-46s %9.1f ms median; processor time %.1f ms\n",
              "  the display alone: opened, cleared, shown", r.bareFrame.median,
              r.bareFrameCpu.median);
  std::printf("  %-46s %9.1f MB  %s\n", "peak resident memory (GL run)", r.peakRssMb,
              Mark(r.peakRssMb < TARGET_RSS_MB));
  std::printf("  %-46s %9.1f MB\n", "  of it anonymous (heap, buffers), at most", r.peakAnonMb);
  if (r.bareRss.count > 0) {
    // The GL driver's own share, which no game can go below, and what the game adds to it.
    std::printf("  %-46s %9.1f MB\n", "  the display alone (the GL driver's floor)",
                r.bareRss.median);
    std::printf("  %-46s %9.1f MB\n", "  the game over the display alone",
                r.peakRssMb - r.bareRss.median);
  }
  std::printf("  %-46s %9.1f s GL, %.1f s dropped with the floor's copies, %.1f s paced\n\n",
              "wall time of the runs", r.gl.wallSeconds, r.null.wallSeconds, r.paced.wallSeconds);
}

void JsonRows(std::FILE* out, const char* name, const std::vector<Row>& rows) {
  std::fprintf(out, "  \"%s\": {\n", name);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    std::fprintf(out,
                 "    \"%s\": {\"count\": %d, \"median\": %.4f, \"p99\": %.4f, \"worst\": %.4f, "
                 "\"mean\": %.4f}%s\n",
                 row.key, row.stats.count, row.stats.median, row.stats.p99, row.stats.worst,
                 row.stats.mean, i + 1 < rows.size() ? "," : "");
  }
  std::fprintf(out, "  },\n");
}

bool WriteJson(const Report& r, const Options& options) {
  std::FILE* out = std::fopen(options.json.c_str(), "w");
  if (!out) return false;
  const std::vector<Row> frames = FrameRows(r);
  std::fprintf(out, "{\n  \"seed\": %d,\n  \"frames\": %d,\n  \"wave3Played\": %s,\n", options.seed,
               static_cast<int>(r.null.frames.size()), r.null.wave3Played ? "true" : "false");
  std::fprintf(out, "  \"sameGame\": %s,\n  \"kills\": %d,\n  \"deaths\": %d,\n  \"score\": %d,\n",
               r.gl.totals.trace == r.null.totals.trace ? "true" : "false", r.null.totals.kills,
               r.null.totals.deaths, r.null.totals.score);
  JsonDisplays(out, r.displays);
  JsonRows(out, "frameMs", frames);
  std::fprintf(out, "  \"steadyOverFloor\": %.4f,\n",
               frames[4].stats.median > 0 ? frames[1].stats.median / frames[4].stats.median : 0);
  JsonRows(out, "drawingMs", DrawingRows(r));
  JsonRows(out, "perFrame", CountRows(r));
  std::fprintf(out, "  \"steadyFramesAllocating\": %d,\n",
               AllocationsCounted() ? FramesAllocating(r.null) : -1);
  std::fprintf(out,
               "  \"firstFrameMs\": {\"launches\": %d, \"median\": %.3f, \"worst\": %.3f, "
               "\"cpuMedian\": %.3f},\n",
               r.firstFrame.count, r.firstFrame.median, r.firstFrame.worst, r.firstFrameCpu.median);
  std::fprintf(out,
               "  \"bareFrameMs\": {\"launches\": %d, \"median\": %.3f, \"worst\": %.3f, "
               "\"cpuMedian\": %.3f},\n",
               r.bareFrame.count, r.bareFrame.median, r.bareFrame.worst, r.bareFrameCpu.median);
  std::fprintf(out,
               "  \"peakRssMb\": %.2f,\n  \"peakAnonymousMb\": %.2f,\n"
               "  \"bareDisplayPeakRssMb\": %.2f\n}\n",
               r.peakRssMb, r.peakAnonMb, r.bareRss.count > 0 ? r.bareRss.median : 0.0);
  return std::fclose(out) == 0;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--json" && hasValue) {
      o.json = argv[++i];
    } else if (arg == "--seed" && hasValue) {
      o.seed = std::atoi(argv[++i]);
    } else if (arg == "--max-frames" && hasValue) {
      o.maxFrames = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--launches" && hasValue) {
      o.launches = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--shots" && hasValue) {
      o.shots = argv[++i];
    } else if (arg == "--display-steps" && hasValue) {
      o.displaySteps = std::max(100, std::atoi(argv[++i]));
    } else if (arg == "--displays-only") {
      o.displaysOnly = true;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--json FILE] [--seed N] [--max-frames N] [--launches N] "
                   "[--shots DIR] [--display-steps N] [--displays-only]\n",
                   argv[0]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // No display and no sound card needed; a caller may choose other drivers.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (argc == 2 && std::strcmp(argv[1], "--first-frame") == 0) return FirstFrameChild();
  if (argc == 2 && std::strcmp(argv[1], "--bare-frame") == 0) return BareFrameChild();

  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;

  Report report;
  if (options.displaysOnly) {
    PrintDisplays(RunDisplays(options.seed, options.displaySteps));
    return 0;
  }
  // Launches first, while this process has not loaded the driver yet: each is a fresh process
  // anyway, but this one then takes no memory or processor time away from them.
  std::vector<double> launches, bare, launchesCpu, bareCpu, bareRss;
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  for (int i = 0; i < options.launches; ++i) {
    const Launch game = TimeFirstFrame(self.c_str(), "--first-frame");
    const Launch display = TimeFirstFrame(self.c_str(), "--bare-frame");
    if (game.wallMs < 0 || display.wallMs < 0) {
      std::fprintf(stderr, "starwrack-bench: a launch did not present a frame\n");
      return 1;
    }
    launches.push_back(game.wallMs);
    launchesCpu.push_back(game.cpuMs);
    bare.push_back(display.wallMs);
    bareCpu.push_back(display.cpuMs);
    bareRss.push_back(display.peakRssMb);
  }
  report.firstFrame = Summarise(launches);
  report.bareFrame = Summarise(bare);
  report.firstFrameCpu = Summarise(launchesCpu);
  report.bareFrameCpu = Summarise(bareCpu);
  report.bareRss = Summarise(bareRss);

  report.gl = PlayGame(options, GraphicsBackend::GL, false);
  report.peakRssMb = PeakRssMb();
  report.peakAnonMb = report.gl.peakAnonMb;
  report.null = PlayGame(options, GraphicsBackend::Null, true);
  report.paced = PlayGame(options, GraphicsBackend::GL, false, true);
  report.displays = RunDisplays(options.seed, options.displaySteps);

  Print(report, options);
  PrintDisplays(report.displays);
  if (!WriteJson(report, options)) {
    std::fprintf(stderr, "starwrack-bench: cannot write %s\n", options.json.c_str());
    return 1;
  }
  std::printf("written to %s\n", options.json.c_str());
  return 0;
}
