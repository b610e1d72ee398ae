// Ending the real program as its users do - SIGTERM (a logout) or "exit" - idle, with a
// box or a file dialog open, while the board streams and around a transfer, with every
// core busy; and a standard output that is closed (`quillet | head -c1`) or never read
// while the received data is traced to it.
#include <fcntl.h>
#include <poll.h>

#include <thread>

#include "CpuHogs.h"
#include "RealWindowFixture.h"

namespace quillet::testing {
namespace {

class StopReal : public RealWindow {
 protected:
  // The popup menu at the pointer, then `ups` items up from its end (the first Up selects
  // the last item, the menu's information line), and into that item's submenu `subDowns`
  // items down (its first item is selected on entry) when that is not negative.
  void ChooseFromMenu(const std::string& win, int ups, int subDowns = -1) {
    X("xdotool windowfocus --sync " + win);
    X("xdotool mousemove --window " + win + " 200 200 click 3");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < ups; ++i) X("xdotool key Up");
    if (subDowns >= 0) {
      X("xdotool key Right");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      for (int i = 0; i < subDowns; ++i) X("xdotool key Down");
    }
    X("xdotool key Return");
  }
  // diagnostics (third from the end) -> "Rx Data -> console" (its 2nd item).
  void TraceReceivedData(const std::string& win) { ChooseFromMenu(win, 3, 1); }
  // "exit", second from the end.
  void ChooseExit(const std::string& win) { ChooseFromMenu(win, 2); }

  bool Connect(const std::string& win) {
    X("xdotool windowfocus --sync " + win);
    X("xdotool key ctrl+space");
    return WaitFor([&] { return X("xdotool getwindowname " + win).find(board_ + ":115200") == 0; }, 5000);
  }
  // Quillet with its standard output on `fd` (closed here), the received data traced to
  // it, connected to the board.
  bool StartTracingInto(int fd) {
    const bool started = StartQuillet(fd);
    close(fd);
    const std::string win = started ? WaitForWindow() : std::string();
    if (win.empty()) return false;
    TraceReceivedData(win);
    return Connect(win);
  }
  void TypeLine(const std::string& text) {
    X("xdotool type --delay 10 '" + text + "'");
    X("xdotool key Return");
  }
  // A window with this title (a box, a dialog) is showing.
  bool WaitForWindowNamed(const std::string& title, int ms = 5000) {
    return WaitFor([&] { return !X("xdotool search --onlyvisible --name '^" + title + "$'").empty(); }, ms);
  }
};

// Standard output a pipe whose reader takes one byte and goes, as `| head -c1` does.
TEST_F(StopReal, ClosedStandardOutputDoesNotEndTheProgram) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  ASSERT_TRUE(StartTracingInto(p[1]));
  TypeLine("HELP");
  pollfd readable{p[0], POLLIN, 0};
  ASSERT_EQ(poll(&readable, 1, 5000), 1) << "no trace on standard output";
  char first = 0;
  ASSERT_EQ(read(p[0], &first, 1), 1);
  close(p[0]);
  TypeLine("PRINT \"AFTER\"");  // traced into a pipe nobody will ever read
  TypeLine("HELP");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_FALSE(quillet_.Exited()) << "ended with status " << quillet_.ExitStatus();
  EXPECT_EQ(quillet_.Stop(SIGTERM, 5000), 0);
  EXPECT_NE(ReadAll(dir_ / "stats").find("\nAFTER"), std::string::npos) << ReadAll(dir_ / "stats");
}

// Standard output a pipe that nobody reads: the trace fills it at once; the serial
// thread must go on receiving, and the program must still end on SIGTERM.
TEST_F(StopReal, StandardOutputNobodyReadsDoesNotStallReception) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  fcntl(p[0], F_SETPIPE_SZ, 4096);
  ASSERT_TRUE(StartTracingInto(p[1]));
  for (int i = 0; i < 4; ++i) TypeLine("HELP");  // about 20 KB of trace
  TypeLine("PRINT \"MARK\"");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(quillet_.Stop(SIGTERM, 5000), 0);
  EXPECT_NE(ReadAll(dir_ / "stats").find("\nMARK"), std::string::npos) << ReadAll(dir_ / "stats");
  close(p[0]);
}

// A close ends the process within 5 s - a hang bound, not a speed figure - in each
// situation, several times, with every core busy.
TEST_F(StopReal, CloseEndsTheProgramWithinTheBoundUnderLoad) {
  CpuHogs hogs;
  struct Situation {
    const char* name;
    int repetitions;
    bool connect;
    std::function<void(const std::string&)> setUp;
    bool byMenu;  // "exit" instead of SIGTERM
  };
  const std::vector<Situation> situations = {
      {"idle, SIGTERM", 10, false, nullptr, false},
      {"idle, exit", 10, false, nullptr, true},
      {"connected, status box open", 5, true,
       [this](const std::string& win) {
         X("xdotool key ctrl+8");
         EXPECT_TRUE(WaitForWindowNamed("Quillet64")) << win;
       },
       false},
      {"board streaming the editor demo", 5, true,
       [this](const std::string&) {
         TypeLine("EDITOR");
         std::this_thread::sleep_for(std::chrono::milliseconds(500));
       },
       false},
      {"LOAD announced, its file dialog open", 3, true,
       [this](const std::string& win) {
         // The key arms the watch for the board's announcement for 250 ms only; with
         // every core busy the answer may come too late, so the key is pressed again.
         bool shown = false;
         for (int press = 0; press < 4 && !shown; ++press) {
           X("xdotool key F11");
           shown = WaitForWindowNamed("XModem LOAD", 2500);
         }
         EXPECT_TRUE(shown) << win;
       },
       false},
      {"SAVE of a program", 3, true,
       [this](const std::string&) {
         for (int n = 1; n <= 20; ++n) TypeLine(std::to_string(n * 10) + " PRINT \"LINE " + std::to_string(n) + "\"");
         X("xdotool key F12");
         std::this_thread::sleep_for(std::chrono::milliseconds(150));
       },
       false},
  };
  for (const Situation& s : situations) {
    for (int rep = 0; rep < s.repetitions; ++rep) {
      std::filesystem::remove(dir_ / "stats");
      ASSERT_TRUE(StartQuillet()) << s.name;
      std::string win = WaitForWindow();
      // A loaded X server may refuse a connection now and then; that is no fault of ours.
      if (win.empty() && quillet_.Exited() && ReadAll(dir_ / "quillet.log").find("could not connect to display") != std::string::npos) {
        ASSERT_TRUE(StartQuillet()) << s.name;
        win = WaitForWindow();
      }
      ASSERT_FALSE(win.empty()) << s.name << " " << rep << ReadAll(dir_ / "quillet.log");
      if (s.connect) {
        ASSERT_TRUE(Connect(win)) << s.name << " " << rep;
      }
      if (s.setUp) s.setUp(win);
      int status = -1;
      if (s.byMenu) {
        ChooseExit(win);
        status = WaitFor([&] { return quillet_.Exited(); }, 5000) ? quillet_.ExitStatus() : quillet_.Stop(SIGKILL, 1000);
      } else {
        status = quillet_.Stop(SIGTERM, 5000);
      }
      EXPECT_EQ(status, 0) << s.name << ", repetition " << rep << ": not ended within 5 s\n"
                           << ReadAll(dir_ / "quillet.log");
      // It ended the normal way: the stats file is written at shutdown.
      EXPECT_TRUE(std::filesystem::exists(dir_ / "stats")) << s.name << " " << rep;
    }
  }
}

}  // namespace
}  // namespace quillet::testing
