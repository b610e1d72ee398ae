// Quillet as a person uses it: the real program in a real X window (Xvfb), connected
// with Ctrl+Space to the simulated board, typed into, looked at, and closed.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include "RealWindowFixture.h"

namespace quillet::testing {
namespace {

TEST_F(RealWindow, StartsConnectsShowsTheBoardAndSavesOnExit) {
  std::string win;
  ASSERT_NO_FATAL_FAILURE(StartQuilletWindow(win));

  // The window is exactly the frame (80 cells + 4) wide.
  QFont font(QStringLiteral("Monospace"));
  font.setPixelSize(16);
  const int cell = QFontMetrics(font).horizontalAdvance(QLatin1Char('#'));
  const std::string geometry = X("xdotool getwindowgeometry --shell " + win);
  EXPECT_NE(geometry.find("WIDTH=" + std::to_string(80 * cell + 4) + "\n"), std::string::npos) << geometry;

  // Let the fade-in finish, then look at the status line: dark text on silver.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  X("import -window " + win + " " + (dir_ / "shot.png"));
  QImage shot(QString::fromStdString(dir_ / "shot.png"));
  ASSERT_FALSE(shot.isNull());
  int silver = 0, dark = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 160; ++x) {
      const QRgb p = shot.pixel(x, y);
      if (p == qRgb(0xC0, 0xC0, 0xC0)) ++silver;
      if (qGray(p) < 64) ++dark;
    }
  EXPECT_GT(silver, 500);
  EXPECT_GT(dark, 50);

  // Ctrl+Space connects to the saved port; the title names it.
  X("xdotool windowfocus --sync " + win);
  X("xdotool key ctrl+space");
  ASSERT_TRUE(WaitFor([&] { return X("xdotool getwindowname " + win).find(board_ + ":115200") == 0; }, 5000))
      << X("xdotool getwindowname " + win);
  X("xdotool type --delay 20 'print \"hi\"'");
  X("xdotool key Return");
  X("xdotool type --delay 20 HELP");
  X("xdotool key Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_EQ(quillet_.Stop(SIGTERM, 10000), 0);

  const std::string stats = ReadAll(dir_ / "stats");
  EXPECT_NE(stats.find("rx_dropped=0\n"), std::string::npos) << stats;
  EXPECT_NE(stats.find("print \"hi\""), std::string::npos) << stats;
  EXPECT_NE(stats.find("\nhi "), std::string::npos) << stats;
  EXPECT_NE(stats.find("> HELP"), std::string::npos) << stats;
  EXPECT_NE(stats.find("DEMO"), std::string::npos) << stats;
  // The settings were written at exit, with the port that was used.
  const std::string cfg = ReadAll(dir_ / "config/Quillet64.cfg");
  EXPECT_EQ(cfg.rfind("v5\n" + board_ + "\n115200\n8-N-1\n", 0), 0u) << cfg;
}

// Without a window manager nobody gives the keyboard back when a box or the menu
// closes: the window must take it itself.  Also: Ctrl+8 types no DEL (X11 delivers one
// for it), and the Enter that chooses "select/copy text" in the menu leaves the view open.
TEST_F(RealWindow, KeyboardComesBackAfterABoxAndTheMenuWithoutAWindowManager) {
  std::string win;
  ASSERT_NO_FATAL_FAILURE(StartQuilletWindow(win));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // The pointer stays off the window: keys reach it only through the keyboard focus.
  X("xdotool mousemove 1 1");
  X("xdotool windowfocus --sync " + win);
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(600)); };
  X("xdotool key ctrl+8");  // the status report box
  settle();
  X("xdotool key Return");  // closes it
  settle();
  X("xdotool type --delay 30 ab");
  X("xdotool mousemove --window " + win + " 300 200");
  X("xdotool key alt+m");  // the menu at the pointer: CONNECT, LOG to file, select/copy text
  settle();
  X("xdotool key Down Down Down Return");
  settle();
  X("xdotool mousemove 1 1");
  X("xdotool type --delay 30 zz");  // into the view, not to the screen
  X("xdotool key Escape");
  settle();
  X("xdotool type --delay 30 c");
  settle();
  EXPECT_EQ(quillet_.Stop(SIGTERM, 10000), 0);
  const std::string stats = ReadAll(dir_ / "stats");
  const std::size_t screen = stats.find("screen:\n");
  ASSERT_NE(screen, std::string::npos) << stats;
  EXPECT_EQ(stats.substr(screen + 8, 4), "abc ") << stats;
}

}  // namespace
}  // namespace quillet::testing
