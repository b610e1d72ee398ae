// End-to-end receive benchmark: the real Quillet program, on an X server, connected
// to a pty that this program feeds with a coloured program listing - first at a fixed
// rate, then in a second run as fast as Quillet takes it.  Prints what the feeder got
// through, the receive path's losses, whether the last screen is right, Quillet's CPU
// seconds per megabyte, its peak memory, the highest RxRing backlog and how far the
// picture was behind the stream.  Run it through run.sh, which starts the X server.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchClock.h"
#include "EchoLatency.h"
#include "Feeder.h"
#include "GtkTermRun.h"
#include "ListingStream.h"
#include "ProbeWatch.h"
#include "ProcStats.h"
#include "QuilletRun.h"

using namespace quillet::bench;

namespace {

// The defaults run the paced feed, the flat-out feed and the echo figures; Parse overwrites what
// the command line names. An xvfb of 0 leaves the X server's CPU time out of the report, and an
// empty perfFile means that no profile is taken.
struct Options {
  std::string quillet;
  double rate = 400000, pacedSeconds = 20, fastSeconds = 10;
  std::uint64_t probeEvery = 20000;  // 50 ms apart at 400000 B/s
  pid_t xvfb = 0;
  std::string perfFile, perfCallGraph = "fp";
  bool paced = true, fast = true, echo = true;
  int echoKeys = 200;          // samples per echo figure
  bool peerGtkTerm = false;    // --peer gtkterm: the echo figures of GTKTerm too
  std::string shimSource;      // the shared peer bench's udev_shim.c
  std::vector<std::string> wrapper;  // --wrap "valgrind --tool=callgrind ..."
};

// Targets.
constexpr double CpuPerMbTarget = 0.10, MemoryTargetMb = 45, LagTargetMs = 40, BehindTargetMs = 50;
// Limits for the echo figures in milliseconds: a device byte must show as pixels within 8 ms in
// the median and 16 ms at the 95th percentile, a key with the device's answer within 10 ms in the
// median.
constexpr double EchoShowMedianMs = 8, EchoShowP95Ms = 16, RoundTripMs = 10;
// Decimal, for stream bytes; the memory figure divides kilobytes by 1024 instead.
constexpr double MB = 1e6;
// Over 3 s one such step shifts the idle figure by about 0.003 s/s; a shorter pause would make the
// error larger.
constexpr double IdleSeconds = 3;  // the CPU counters tick in 10 ms steps

// The probe colours as the X server shows them: the dimmed palette entries 1-6
// (0x00BBGGRR in the settings) turned into 0xRRGGBB.
const std::uint32_t ProbeRgb[8] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0};

// Totals over both runs and the echo part; main makes the closing line and the exit status from
// them.
int failures = 0, checks = 0;

// Each call counts one target, even where it only stands as a printf argument, so a target must
// pass through here exactly once. A missed target raises the count and does not end the run.
const char* Verdict(bool met) {
  ++checks;
  if (!met) ++failures;
  return met ? "MET" : "NOT MET";
}

void Usage() {
  std::fprintf(stderr,
               "usage: quillet_e2e_bench [--quillet PATH] [--rate B/s] [--paced-seconds S] [--fast-seconds S]\n"
               "                         [--probe-every BYTES] [--xvfb-pid PID] [--only paced|fast]\n"
               "                         [--perf FILE [--perf-call-graph fp|dwarf|lbr]] [--wrap \"COMMAND WORDS\"]\n"
               "                         [--only echo] [--echo-keys N] [--peer gtkterm] [--shim PATH/udev_shim.c]\n"
               "Needs DISPLAY (an Xvfb of its own: see run.sh).\n");
}

// Every option takes a value, so the arguments are read in pairs, and a lone word such as --help
// fails and brings up the usage text. Options take effect in the order given, so a later one
// overrides what an earlier one set.
bool Parse(int argc, char** argv, Options& o) {
  // A program started as build/bench/e2e/quillet_e2e_bench looks for build/app/quillet.
  o.quillet = (std::filesystem::path(argv[0]).parent_path() / "../../app/quillet").lexically_normal().string();
  // QUILLET_SOURCE_DIR has to be a macro for a string literal, because it is joined to the rest of
  // the path at compile time.
  o.shimSource = QUILLET_SOURCE_DIR "/../shared/peerbench/udev_shim.c";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) return false;
    // Steps over the value; the loop's own increment then reaches the next option.
    ++i;
    if (a == "--quillet") o.quillet = v;
    else if (a == "--rate") o.rate = std::atof(v);
    else if (a == "--paced-seconds") o.pacedSeconds = std::atof(v);
    else if (a == "--fast-seconds") o.fastSeconds = std::atof(v);
    else if (a == "--probe-every") o.probeEvery = std::strtoull(v, nullptr, 10);
    else if (a == "--xvfb-pid") o.xvfb = std::atoi(v);
    else if (a == "--perf") o.perfFile = v;
    else if (a == "--perf-call-graph") o.perfCallGraph = v;
    else if (a == "--wrap") {
      // Splits at white space only: "valgrind --tool=callgrind" gives two words, and quotes inside
      // the text do not hold words together. A second --wrap adds to the first.
      std::istringstream words(v);
      for (std::string w; words >> w;) o.wrapper.push_back(w);
    }
    else if (a == "--only")
      o.paced = std::strcmp(v, "paced") == 0, o.fast = std::strcmp(v, "fast") == 0, o.echo = std::strcmp(v, "echo") == 0;
    else if (a == "--echo-keys") o.echoKeys = std::atoi(v), o.echo = o.echoKeys > 0;
    else if (a == "--peer") {
      if (std::strcmp(v, "gtkterm") != 0) return false;
      o.peerGtkTerm = true;
    }
    else if (a == "--shim") o.shimSource = v;
    else return false;
  }
  return true;
}

// Reads and counts whatever Quillet sends to the "device", so that it never blocks.
class MasterReader {
 public:
  explicit MasterReader(int fd) : thread_([this, fd] {
      char buf[4096];
      while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        // The timeout of 20 ms bounds how long the loop can miss stop_, and so how long the
        // destructor waits in join.
        if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
          const ssize_t n = read(fd, buf, sizeof buf);
          // Only the count is kept. A result of -1 must not reach the cast, which would turn it
          // into a huge number.
          if (n > 0) bytes_ += static_cast<std::uint64_t>(n);
        }
      }
    }) {}
  // The flag has to be set before the join, since nothing else ends the loop, and the join has to
  // happen because destroying a joinable std::thread terminates the program.
  ~MasterReader() {
    stop_ = true;
    thread_.join();
  }
  std::uint64_t Bytes() const { return bytes_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> bytes_{0};
  // Has to stay the last member: the thread starts during construction and uses stop_ and bytes_
  // at once, so both must be initialised before it.
  std::thread thread_;
};

// perf record on the running Quillet while the feed lasts (stopped with SIGINT).
pid_t StartPerf(const std::string& file, const std::string& callGraph, pid_t target) {
  // The parent gets the child's pid, or -1 when the fork failed; StopPerf copes with both.
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string p = std::to_string(target);
    execlp("perf", "perf", "record", "-q", "-F", "999", "--call-graph", callGraph.c_str(), "-p", p.c_str(), "-o",
           file.c_str(), static_cast<char*>(nullptr));
    // Reached only when perf could not be started. _exit leaves out the exit handlers and the
    // stdio buffers copied from the parent, whose text would otherwise be printed twice. The
    // benchmark itself goes on without a profile.
    _exit(127);
  }
  return pid;
}

// Session passes 0 when no profile was wanted, and a failed fork gives -1. Neither may reach kill,
// where 0 means the caller's own process group and -1 every process it may signal.
void StopPerf(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGINT);
  // Waits until perf has finished its file, so that this work is over before Session sends the
  // last probe and times it.
  waitpid(pid, nullptr, 0);
}

// Reports only the first differing row, counted from 1. The sizes are compared first, which keeps
// got[r] in range in the loop.
bool CheckScreen(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  if (got.size() != want.size()) {
    std::printf("    the stats file holds %zu screen rows, expected %zu\n", got.size(), want.size());
    return false;
  }
  for (std::size_t r = 0; r < want.size(); ++r) {
    if (got[r] != want[r]) {
      std::printf("    row %zu differs:\n      want |%s|\n      got  |%s|\n", r + 1, want[r].c_str(), got[r].c_str());
      return false;
    }
  }
  return true;
}

// One Quillet run: connect, feed (paced or flat out), let it catch up, measure, stop.
bool Session(const Options& o, bool paced) {
  const double seconds = paced ? o.pacedSeconds : o.fastSeconds;
  if (paced)
    std::printf("\n== Run 1: %.0f B/s for %.0f s ==\n", o.rate, seconds);
  else
    std::printf("\n== Run 2: as fast as Quillet takes it, for %.0f s ==\n", seconds);

  int master = -1, slave = -1;
  char name[256];
  // The path in name is the port that Quillet opens. This process keeps its own slave descriptor
  // open as well, because on Linux a master whose slave is open nowhere reports a hang-up, as it
  // would before Quillet connects.
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return false;
  }
  termios t;
  tcgetattr(slave, &t);
  cfmakeraw(&t);  // no echo before Quillet sets the line up itself
  tcsetattr(slave, TCSANOW, &t);

  QuilletRun q(o.quillet, name, o.wrapper);
  // Multiplies the time limits of this run: under a wrapper the window gets 100 instead of 20, the
  // connection 25 instead of 5.
  const double slow = o.wrapper.empty() ? 1 : 5;  // a wrapper such as valgrind starts slowly
  if (!q.Start() || !q.FindWindow(20 * slow)) {
    std::printf("  Quillet did not show its window (log: %s/quillet.log)\n", q.Dir().c_str());
    return false;
  }
  if (!q.Connect(5 * slow)) {
    std::printf("  Ctrl+Space did not connect to %s; window title \"%s\"\n", name, q.Title().c_str());
    return false;
  }
  std::printf("  Quillet pid %d connected to %s (window 0x%lx)\n", q.Pid(), name, q.Window());
  MasterReader device(master);

  ListingStream stream;
  Feeder feeder(master, stream, o.probeEvery);
  ProbeWatch watch;
  // Goes out before the watch looks for its block, since the probe colour must have been drawn
  // before Locate can find it.
  feeder.Send(stream.Opening());
  // A run whose probe block is not found still has its losses, screen, CPU and memory judged; only
  // the lag figures and their target drop out, so the closing line counts one target fewer.
  const bool watching = watch.Open(q.Window()) && watch.Locate(ProbeRgb[1], 5 * slow);
  if (watching) watch.Start();
  else std::printf("  (the probe block was not found on the screen: no lag figures)\n");

  // Idle cost, connected, for context.
  SleepFor(0.5);
  const double idle0 = CpuSeconds(q.Pid());
  SleepFor(IdleSeconds);
  // CPU seconds used per second of waiting: 0.03 s over the 3 s pause gives 0.01 s/s.
  const double idleCpu = (CpuSeconds(q.Pid()) - idle0) / IdleSeconds;

  // Starting values for the differences taken after the last probe. Start-up, connecting and the
  // idle pause lie before them and are not counted.
  const auto threads0 = ThreadsCpu(q.Pid());
  const double cpu0 = CpuSeconds(q.Pid()), x0 = o.xvfb ? CpuSeconds(o.xvfb) : 0;
  // Only the paced run is profiled; the 0 makes StopPerf do nothing.
  const pid_t perf = paced && !o.perfFile.empty() ? StartPerf(o.perfFile, o.perfCallGraph, q.Pid()) : 0;
  const Seconds feedStart = Now();
  const FeedResult r = paced ? feeder.Paced(o.rate, seconds) : feeder.FlatOut(seconds);
  const Seconds feedEnd = Now();
  StopPerf(perf);

  // The run ends with a probe; for the flat-out run first a pause for the ring to
  // drain and the marker block, so the last screen is known whatever was dropped.
  if (!paced) {
    SleepFor(1.5);
    feeder.Send(stream.MarkerBlock());
  }
  feeder.SendProbe();
  feeder.Send("");
  // back() needs at least one entry, which the SendProbe above provides.
  const ProbeMark last = feeder.Probes().back();
  const Seconds caughtUp =
      watching ? watch.WaitFor(ProbeRgb[ListingStream::ProbeColour(last.index)], last.writtenAt, 10 * slow) : -1;
  if (caughtUp < 0) SleepFor(2);  // no way to see it: give it the time it needs
  // Comes before the closing CPU and memory readings, which need the process to be there still.
  if (!q.Running()) {
    std::printf("  Quillet exited during the run (status %d; log: %s/quillet.log)\n", q.ExitStatus(), q.Dir().c_str());
    // Called for its count alone, so that the early exit shows up as a missed target in the
    // closing line.
    Verdict(false);
    return false;
  }
  // Read after the wait for the last probe, so that the work on bytes still queued when the feed
  // ended is included.
  const double cpu = CpuSeconds(q.Pid()) - cpu0, xcpu = o.xvfb ? CpuSeconds(o.xvfb) - x0 : 0;
  const auto threads = ThreadsDelta(threads0, ThreadsCpu(q.Pid()));
  // The kernel's high-water mark of resident memory in kB; it has to be read before Stop, because
  // the /proc entry goes away with the process.
  const long hwm = StatusKb(q.Pid(), "VmHWM");
  watch.Stop();
  SleepFor(0.5);
  // False when Quillet had to be killed. The report then says so, but the figures are still judged
  // if the stats file could be read.
  const bool clean = q.Stop(10 * slow);
  const RunStats s = q.Stats();

  // Counts what the feeder wrote, so bytes that Quillet dropped in the flat-out run are part of
  // the divisor too.
  const double mb = static_cast<double>(feeder.Written()) / MB;
  std::printf("  feeder: %llu bytes in %.3f s = %.0f B/s (%llu writes refused by a full pty buffer)\n",
              static_cast<unsigned long long>(r.bytes), r.seconds, r.Rate(),
              static_cast<unsigned long long>(r.refusals));
  // Both conditions must hold: a lag under 50 ms and at least 99.5% of the wanted rate, which is
  // 398000 B/s at the default of 400000.
  if (paced)
    std::printf("    furthest behind schedule: %.1f ms   target: never behind (< %.0f ms) ... %s\n", r.maxLagMs,
                BehindTargetMs, Verdict(r.maxLagMs < BehindTargetMs && r.Rate() >= 0.995 * o.rate));
  // Losses, screen and backlog all come from this file, so one missed target stands in for the
  // rest of the report.
  if (!s.read) {
    std::printf("  no stats file from Quillet (exit status %d%s; log: %s/quillet.log)\n", q.ExitStatus(),
                clean ? "" : ", killed", q.Dir().c_str());
    Verdict(false);
    return false;
  }
  std::printf("  bytes lost in the receive path: %llu", static_cast<unsigned long long>(s.rxDropped));
  // Losing nothing is a target at the fixed rate only; flat out the feeder may outrun Quillet, and
  // the loss is printed as a share of the stream.
  if (paced) std::printf("   target: 0 ... %s\n", Verdict(s.rxDropped == 0));
  else std::printf(" (%.1f%% of %llu)\n", 100.0 * s.rxDropped / feeder.Written(),
                   static_cast<unsigned long long>(feeder.Written()));
  std::printf("  last screen (%s) against the stream:\n", paced ? "the listing's last 22 lines" : "the marker block");
  // Called ahead of the printf so that a differing row is printed before the verdict line.
  const bool screenOk = CheckScreen(s.screen, stream.ExpectedScreen());
  std::printf("    %s ... %s\n", screenOk ? "every row matches" : "MISMATCH", Verdict(screenOk));
  // At 400000 B/s for 20 s the stream is about 8 MB, so 0.10 s/MB allows about 0.8 s of CPU time.
  std::printf("  CPU of the quillet process: %.2f s for %.2f MB = %.3f s/MB   target: <= %.2f ... %s\n", cpu, mb,
              cpu / mb, CpuPerMbTarget, Verdict(cpu / mb <= CpuPerMbTarget));
  std::printf("    (from the first byte until the last probe showed, %.1f s; idle and connected it uses %.3f s/s)\n",
              (caughtUp > 0 ? caughtUp : Now()) - feedStart, idleCpu);
  std::printf("    by thread:");
  for (const ThreadCpu& th : threads)
    if (th.seconds > 0) std::printf(" %s %.2f s;", th.name.c_str(), th.seconds);
  std::printf("\n");
  if (o.xvfb) std::printf("    the X server (context, not counted): %.2f s = %.3f s/MB\n", xcpu, xcpu / mb);
  // 45 MB are 46080 kB here. The test for hwm > 0 keeps a missing reading from passing as a very
  // small one.
  std::printf("  peak resident memory (VmHWM, the scrollback full by now): %.1f MB   target: <= %.0f ... %s\n",
              hwm / 1024.0, MemoryTargetMb, Verdict(hwm > 0 && hwm / 1024.0 <= MemoryTargetMb));
  std::printf("  highest RxRing backlog: %llu bytes of %llu (%.1f%%)\n",
              static_cast<unsigned long long>(s.rxPeakBacklog), static_cast<unsigned long long>(s.rxRingSize),
              s.rxRingSize ? 100.0 * s.rxPeakBacklog / s.rxRingSize : 0);
  std::printf("  Quillet sent %llu bytes to the device; exit %s\n", static_cast<unsigned long long>(device.Bytes()),
              clean ? "clean" : "forced");
  if (watching) {
    const LagFigures lag = ProbeWatch::Match(feeder.Probes(), watch.Sightings(), ProbeRgb, feedStart, feedEnd);
    std::printf("  picture behind the stream (probe written -> seen on screen), %zu of %zu probes seen:\n",
                lag.seen, lag.probes);
    std::printf("    median %.1f ms, 95%% %.1f ms, max %.1f ms", lag.medianMs, lag.p95Ms, lag.maxMs);
    // A probe that never showed has no lag to enter the percentile, so the target also asks that
    // none is missing.
    if (paced)
      std::printf("   target: 95%% <= %.0f ms, every probe seen ... %s\n", LagTargetMs,
                  Verdict(lag.seen == lag.probes && lag.p95Ms <= LagTargetMs));
    else std::printf("\n");
    if (caughtUp > 0) std::printf("    last probe seen %.1f ms after it was written\n", (caughtUp - last.writtenAt) * 1000);
    else std::printf("    the last probe never showed\n");
  }
  if (!o.perfFile.empty() && paced) std::printf("  perf profile of this run's feed: %s\n", o.perfFile.c_str());
  close(slave);
  close(master);
  // True says that the run was measured, not that its targets were met; main keeps the two apart.
  return true;
}

// measured stays false when calibration fails, and EchoSessions then uses none of the figures.
struct EchoFigures {
  bool measured = false;
  LatencyFigures keyIdle, keyStreaming, showIdle, roundTripIdle;
};

void PrintLatency(const char* what, const LatencyFigures& f) {
  std::printf("    %-44s median %6.2f ms, 95%% %6.2f ms (%zu samples%s)\n", what, f.medianMs, f.p95Ms, f.samples,
              f.missed ? ", some missed" : "");
}

// The echo figures of one terminal window on the pty: idle, then (keys only) while the
// listing streams in at the paced rate.
EchoFigures MeasureEcho(const Options& o, int master, unsigned long window) {
  EchoFigures e;
  EchoLatency echo(master, window);
  // With --sync xdotool waits until the window has the focus, and timeout ends that wait after 5 s
  // if it never does.
  Capture("timeout 5 xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null");
  // A failure here ends the echo part when the window is Quillet's, but only drops the comparison
  // when it is GTKTerm's.
  if (!echo.Calibrate()) {
    std::printf("  the probe cell was not found on the screen: no echo figures\n");
    return e;
  }
  std::printf("  %s\n", echo.CalibrationText().c_str());
  // The three idle figures are taken before the listing starts, while nothing else arrives on the
  // pty.
  e.keyIdle = echo.KeyToDevice(o.echoKeys);
  e.showIdle = echo.DeviceToScreen(o.echoKeys);
  e.roundTripIdle = echo.RoundTrip(o.echoKeys);
  {
    ListingStream stream;
    // At 400000 B/s it would take some 365000 years to reach 2^62 bytes.
    Feeder feeder(master, stream, 1ull << 62);  // no probes: the cell is the echo's
    feeder.Send(stream.Opening());
    std::atomic<bool> keysDone{false};
    // Feeds in slices of half a second, because keysDone is looked at only between two calls of
    // Paced. The thread uses this block's locals by reference, so it must be joined before the
    // block ends.
    std::thread feed([&] {
      while (!keysDone) feeder.Paced(o.rate, 0.5);
    });
    SleepFor(0.5);
    e.keyStreaming = echo.KeyToDevice(o.echoKeys);
    keysDone = true;
    feed.join();
  }
  e.measured = true;
  PrintLatency("(a) key -> its byte at the device, idle:", e.keyIdle);
  PrintLatency("(a) key -> its byte at the device, streaming:", e.keyStreaming);
  PrintLatency("(b) device byte -> its pixels, idle:", e.showIdle);
  PrintLatency("(a)+(b) key -> device answer on screen, idle:", e.roundTripIdle);
  return e;
}

// Echo latency of Quillet, and of GTKTerm when asked, each on a pty of its own.
bool EchoSessions(const Options& o) {
  std::printf("\n== Echo latency: %d keys per figure (Xvfb: no compositor, no vsync) ==\n", o.echoKeys);
  EchoFigures quillet, gtkterm;
  // Round 0 is Quillet; round 1, GTKTerm, takes place only with --peer gtkterm.
  for (int peer = 0; peer < (o.peerGtkTerm ? 2 : 1); ++peer) {
    int master = -1, slave = -1;
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return false;
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    // Adds O_NONBLOCK to the flags already set. Reads and writes on the master then return at once
    // when there is nothing to read or no room.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    if (peer == 0) {
      QuilletRun q(o.quillet, name, o.wrapper);
      if (!q.Start() || !q.FindWindow(20) || !q.Connect(5)) {
        std::printf("  Quillet did not connect to %s (log: %s/quillet.log)\n", name, q.Dir().c_str());
        return false;
      }
      std::printf("  Quillet pid %d on %s\n", q.Pid(), name);
      quillet = MeasureEcho(o, master, q.Window());
      q.Stop(10);
    } else {
      GtkTermRun g(name, o.shimSource);
      // A peer that does not start costs only the comparison: gtkterm.measured stays false and the
      // echo part carries on.
      if (!g.Start() || !g.FindWindow(20)) {
        std::printf("  GTKTerm did not start on %s (is it installed? shim %s; log %s/gtkterm.log)\n", name,
                    o.shimSource.c_str(), g.Dir().c_str());
      } else {
        std::printf("  GTKTerm pid %d on %s\n", g.Pid(), name);
        SleepFor(1.0);
        gtkterm = MeasureEcho(o, master, g.Window());
      }
    }
    close(slave);
    close(master);
  }
  if (!quillet.measured) return false;
  std::printf("  targets:\n");
  std::printf("    (b) idle median <= %.0f ms and 95%% <= %.0f ms ... %s\n", EchoShowMedianMs, EchoShowP95Ms,
              Verdict(quillet.showIdle.medianMs <= EchoShowMedianMs && quillet.showIdle.p95Ms <= EchoShowP95Ms));
  std::printf("    (a)+(b) round trip median <= %.0f ms ... %s\n", RoundTripMs,
              Verdict(quillet.roundTripIdle.medianMs <= RoundTripMs));
  // The comparison adds two targets to the two above. The streaming figure is printed for both
  // terminals but has no target.
  if (gtkterm.measured) {
    std::printf("    (a) idle median below GTKTerm's (%.2f ms) ... %s\n", gtkterm.keyIdle.medianMs,
                Verdict(quillet.keyIdle.medianMs < gtkterm.keyIdle.medianMs));
    std::printf("    (b) idle median below GTKTerm's (%.2f ms) ... %s\n", gtkterm.showIdle.medianMs,
                Verdict(quillet.showIdle.medianMs < gtkterm.showIdle.medianMs));
  }
  return true;
}

}  // namespace

// Exit status: 0 when all targets were met, 1 when some were missed, 2 for wrong usage or when a
// part could not be measured, which outranks missed targets.
int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    Usage();
    return 2;
  }
  if (!std::getenv("DISPLAY")) {
    Usage();
    return 2;
  }
  if (access(o.quillet.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "no Quillet program at %s (build the target quillet, or give --quillet)\n", o.quillet.c_str());
    return 2;
  }
  // Writing to a closed pipe then returns an error instead of ending the benchmark halfway. An
  // ignored signal stays ignored across exec, so the programs started from here inherit this.
  signal(SIGPIPE, SIG_IGN);
  // Keeps finished lines coming during the long runs when the output goes to a file or pipe, which
  // would otherwise be fully buffered.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("Quillet end-to-end receive benchmark: %s on DISPLAY %s\n", o.quillet.c_str(), std::getenv("DISPLAY"));
  bool ok = true;
  // The call stands to the left of && so that each chosen part runs even after an earlier one
  // failed.
  if (o.paced) ok = Session(o, true) && ok;
  if (o.fast) ok = Session(o, false) && ok;
  if (o.echo) ok = EchoSessions(o) && ok;
  std::printf("\n%d of %d targets met\n", checks - failures, checks);
  if (!ok) return 2;
  return failures ? 1 : 0;
}
