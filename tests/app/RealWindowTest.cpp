// Quillet as a person uses it: the real program in a real X window (Xvfb), connected
// with Ctrl+Space to the simulated board, typed into, looked at, and closed.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include "RealWindowFixture.h"

namespace quillet::testing {
namespace {

TEST_F(RealWindow, StartsConnectsShowsTheBoardAndSavesOnExit) {
  ASSERT_TRUE(StartQuillet());
  std::string win;
  ASSERT_TRUE(WaitFor([&] { return !(win = X("xdotool search --onlyvisible --name 'Quillet \\(LINUX'")).empty(); }, 15000))
      << ReadAll(dir_ / "quillet.log");
  win = win.substr(0, win.find('\n'));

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

}  // namespace
}  // namespace quillet::testing
