// The real program in a real X window (Xvfb) next to the simulated board, with its
// own settings (saved port: the board) and a silent sound device.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Processes.h"
#include "TempDir.h"

namespace quillet::testing {

inline std::string BinaryDir() {
  const char* d = std::getenv("QUILLET_BINARY_DIR");
  return d ? d : ".";
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int t = 0; t < ms; t += 50) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
      GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";
    // Xvfb picks a free display and writes its number to the file.
    const std::string fdFile = dir_ / "display";
    ASSERT_TRUE(xvfb_.Start({"/bin/sh", "-c",
                             "exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>" + fdFile}));
    ASSERT_TRUE(WaitFor([&] { return !ReadAll(fdFile).empty(); }, 10000));
    display_ = ":" + ReadAll(fdFile).substr(0, ReadAll(fdFile).find('\n'));
    std::ofstream(dir_ / ".asoundrc") << "pcm.!default { type null }\n";
    std::filesystem::create_directories(dir_ / "config");
    board_ = dir_ / "board";
    ASSERT_TRUE(sim_.Start({BinaryDir() + "/tools/quillet-sim", "--link", board_}));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(board_); }, 5000));
    // Saved settings: the next Ctrl+Space reconnects to the board without a dialog.
    std::ofstream cfg(dir_ / "config/Quillet64.cfg");
    cfg << "v5\n" << board_ << "\n115200\n8-N-1\nMonospace\n12\n7\n0\n50\n";
    for (const char* c : {"0x000000", "0x000080", "0x008000", "0x008080", "0x800000", "0x800080",
                          "0x808000", "0xC0C0C0", "0x808080", "0x0000FF", "0x00FF00", "0x00FFFF",
                          "0xFF0000", "0xFF00FF", "0xFFFF00", "0xFFFFFF"})
      cfg << c << "\n";
  }

  std::string X(const std::string& args) { return RunCommand("DISPLAY=" + display_ + " " + args + " 2>/dev/null"); }

  // Standard output goes to the log file, or to `stdoutFd` when one is given.
  bool StartQuillet(int stdoutFd = -1) {
    return quillet_.Start({BinaryDir() + "/app/quillet"},
                          {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "HOME=" + dir_.Path(),
                           "XDG_CONFIG_HOME=" + (dir_ / "config"), "QUILLET_STATS_FILE=" + (dir_ / "stats")},
                          dir_ / "quillet.log", stdoutFd);
  }

  // The main window's id once it shows (the first tick sets its title), or "".
  std::string WaitForWindow() {
    std::string win;
    WaitFor([&] { return !(win = X("xdotool search --onlyvisible --name 'Quillet \\(LINUX'")).empty(); }, 15000);
    return win.substr(0, win.find('\n'));
  }

  // Starts the program and waits for its main window to show.
  void StartQuilletWindow(std::string& win) {
    ASSERT_TRUE(StartQuillet());
    win = WaitForWindow();
    ASSERT_FALSE(win.empty()) << ReadAll(dir_ / "quillet.log");
  }

  TempDir dir_;
  Process xvfb_, sim_, quillet_;
  std::string display_, board_;
};

}  // namespace quillet::testing
