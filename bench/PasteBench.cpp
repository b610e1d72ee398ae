// The paste against simulated boards, through the real serial thread, drain and pacing:
// quillet-sim --slow (small buffer: must arrive exact, nothing dropped), quillet-sim
// echoing at once at 38,400 and 115,200 baud (time against the bytes' own time on the
// line), and a device that never echoes (must complete).  Prints figures; asserts
// nothing.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Clock.h"
#include "EarlyDrainRule.h"
#include "NumberedLines.h"
#include "Paste.h"
#include "Port.h"
#include "Rings.h"
#include "SerialState.h"
#include "SerialThread.h"
#include "Terminal.h"
#include "Wakeup.h"

namespace quillet::bench {
namespace {

class NoReplies : public DeviceReplies {
 public:
  void Reply(std::string_view) override {}
};

struct Outcome {
  bool finished = false;
  double seconds = 0;  // first byte queued .. last byte received (or paste end)
  std::size_t bytes = 0;
};

// Pastes `text` into the open port with Timer3 and the drain running as in the window:
// on the main tick, and early after the serial thread's wake-up while the drains are a
// trickle.  With `tickOnly` the drain runs on the tick alone.
Outcome RunPaste(const std::string& text, int hangSeconds, bool tickOnly) {
  NoReplies replies;
  Terminal term(&replies);
  QFont font(QStringLiteral("Monospace"));
  font.setPixelSize(16);
  const QFontMetrics m(font);
  term.SetCell(font, m.horizontalAdvance(QLatin1Char('#')), m.height());
  term.SetReceiveTap(&PasteEchoTap());
  StartPaste(text);
  Outcome o;
  o.bytes = static_cast<std::size_t>(PasteLen);
  QTimer timer1, timer3, earlyTimer;
  QSocketNotifier notifier(WindowWakeFd(), QSocketNotifier::Read);
  Stamp lastDrainTime = 0;
  std::size_t lastDrainBytes = 0;
  const auto drain = [&](Stamp drainStart) {
    const std::size_t before = RxRing.Backlog();
    term.Drain(drainStart);
    PasteAfterDrain();
    const std::size_t after = RxRing.Backlog();
    lastDrainBytes = before > after ? before - after : 0;
    lastDrainTime = NowMs();
    if (!EarlyDrainRule::Stream(lastDrainBytes) && !notifier.isEnabled()) notifier.setEnabled(true);
  };
  QObject::connect(&timer1, &QTimer::timeout, [&] { drain(NowMs()); });
  earlyTimer.setSingleShot(true);
  earlyTimer.setTimerType(Qt::PreciseTimer);
  const auto arrived = [&] {
    const int delay = EarlyDrainRule::DelayMs(ElapsedMs(lastDrainTime), lastDrainBytes);
    if (delay < 0) {
      notifier.setEnabled(false);  // until a drain finds a trickle again
      return;
    }
    TakeWindowWakeups();
    if (tickOnly || RxRing.Empty()) return;
    if (delay > 0 && !earlyTimer.isActive()) earlyTimer.start(delay);
    if (delay == 0) drain(NowMs() - (Terminal::kDrainLimitMs - EarlyDrainRule::BudgetMs));
  };
  QObject::connect(&earlyTimer, &QTimer::timeout, arrived);
  QObject::connect(&notifier, &QSocketNotifier::activated, arrived);
  QObject::connect(&timer3, &QTimer::timeout, [&] {
    const int interval = PasteStep(timer3.interval());
    if (interval != timer3.interval()) timer3.setInterval(interval);
  });
  timer1.start(15);
  timer3.start(15);
  const Stamp begin = NowMs();
  while (PastePos != 0 && ElapsedMs(begin) < hangSeconds * 1000LL) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  o.finished = PastePos == 0;
  // The rest of the echo.
  while (ElapsedMs(LastRxTime.load()) < 1000 && ElapsedMs(begin) < hangSeconds * 1000LL)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const Stamp end = std::max(LastRxTime.load(), PasteEndTime);
  o.seconds = static_cast<double>(end - PasteStartTime) / 1000.0;
  CancelPaste();
  return o;
}

pid_t StartSim(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string exe = QUILLET_SIM_EXE;
  argv.push_back(exe.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

void StopSim(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A board run by the simulator; the stored program tells what arrived.
void SimBoard(const char* name, const std::vector<std::string>& options, const std::string& text, int baud,
              bool tickOnly = false) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quillet-paste-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string link = dir / "board", stored = dir / "program.txt";
  std::vector<std::string> args = {"--link", link, "--quiet", "--program-file", stored};
  args.insert(args.end(), options.begin(), options.end());
  const pid_t sim = StartSim(args);
  for (int i = 0; i < 200 && !std::filesystem::exists(link); ++i) SleepMs(10);
  OpenPort(link, baud, 8, 0, 1);
  const Outcome o = Connected.load() == 2 ? RunPaste(text, 900, tickOnly) : Outcome{};
  ClosePort();
  StopSim(sim);
  const std::string got = ReadFile(stored);
  const std::string expected = test::WithLineEnds(text, "\r\n");
  const bool exact = got.compare(0, expected.size(), expected) == 0;
  const std::size_t d = got.rfind("dropped ");
  const std::string dropped = d == std::string::npos ? "?" : got.substr(d + 8, got.find('\n', d) - d - 8);
  const double lineSeconds = static_cast<double>(o.bytes) * 10.0 / baud;
  std::printf("%-28s %s, %zu bytes in %.2f s (%.0f B/s), %.2fx their time at %d baud, %s, dropped %s\n", name,
              o.finished ? "finished" : "DID NOT FINISH", o.bytes, o.seconds, o.bytes / std::max(o.seconds, 0.001),
              o.seconds / lineSeconds, baud, exact ? "arrived exact" : "ARRIVED DAMAGED", dropped.c_str());
  std::filesystem::remove_all(dir);
}

// A device that takes everything and says nothing.
void SilentBoard(const std::string& text) {
  int master = -1, slave = -1;
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
  std::atomic<bool> stop{false};
  std::string got;
  std::thread reader([&] {
    char buf[4096];
    while (!stop.load()) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<std::size_t>(n));
      else SleepMs(5);
    }
  });
  fcntl(master, F_SETFL, O_NONBLOCK);
  OpenPort(name, 38400, 8, 0, 1);
  const Outcome o = Connected.load() == 2 ? RunPaste(text, 300, false) : Outcome{};
  SleepMs(200);
  ClosePort();
  stop = true;
  reader.join();
  close(slave);
  close(master);
  const std::string expected = test::WithLineEnds(text, "\r");
  std::printf("%-28s %s, %zu bytes in %.2f s (%.0f B/s), %s\n", "board that never echoes",
              o.finished ? "finished" : "DID NOT FINISH", o.bytes, o.seconds, o.bytes / std::max(o.seconds, 0.001),
              got == expected ? "arrived exact" : "ARRIVED DAMAGED");
}

}  // namespace
}  // namespace quillet::bench

int main(int argc, char** argv) {
  using namespace quillet::bench;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::string text = quillet::test::NumberedLines(300, 14);
  quillet::StartSerialThread();
  // One board by name, or all of them.
  const std::string only = argc > 1 ? argv[1] : "";
  const auto run = [&](const std::string& key) { return only.empty() || only == key; };
  if (run("instant")) SimBoard("instant echo at 38400", {"--baud", "38400"}, text, 38400);
  if (run("instant115200")) SimBoard("instant echo at 115200", {"--baud", "115200"}, text, 115200);
  // Not in the default run: the echo seen only on the 15 ms tick, as a window too busy
  // for early drains would see it.
  if (only == "tickonly115200") SimBoard("115200, drained on the tick", {"--baud", "115200"}, text, 115200, true);
  if (run("silent")) SilentBoard(text);
  if (run("slow")) SimBoard("quillet-sim --slow", {"--slow"}, text, 38400);
  if (run("slowlines")) SimBoard("--slow, 1 ms/char, 50 ms/line", {"--slow", "--char-ms", "1", "--line-ms", "50"}, text, 38400);
  quillet::StopSerialThread();
  return 0;
}
