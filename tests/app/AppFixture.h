// A real main window on the offscreen platform with its own settings directory and a
// silent sound device, timers stopped so that each test drives the main tick itself.
#pragma once
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <poll.h>
#include <unistd.h>

#include <QApplication>
#include <memory>
#include <string>

#include "AppGlue.h"
#include "Clock.h"
#include "Paste.h"
#include "Port.h"
#include "Rings.h"
#include "SerialState.h"
#include "TForm1.h"
#include "TempDir.h"

namespace quillet::testing {

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home_.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    WriteFile(home_ / ".asoundrc", "pcm.!default { type null }\n");
    // ALSA keeps the configuration it read first (with the home folder of an earlier
    // test); dropping it makes the next tone read this test's ~/.asoundrc.
    snd_config_update_free_global();
    SerialSettings = SerialSettingsRecord{};
    Palette = DefaultPalette;
    SwapBlackWhite = false;
    form_ = std::make_unique<TForm1>();
    form_->show();
    form_->ApplicationPropertiesActivate();
    form_->Timer1->stop();
    form_->Timer3->stop();
    form_->Timer4->stop();
    form_->Timer5->stop();
    RxDiscard();
  }

  void TearDown() override {
    ClosePort();
    PastePos = 0;
    DisplayPaused.store(false);
    form_.reset();
    if (master_ >= 0) close(master_);
  }

  static void WriteFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }

  // One main tick, as if the user interface had just been idle.
  void Tick() {
    LastIdleTime = NowMs();
    form_->Timer1Timer();
  }

  void Feed(std::string_view bytes) {
    RxPut(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    Tick();
  }

  // Opens the slave side of a fresh pty as the serial port.
  void ConnectPty() {
    int slave = -1;
    char name[128];
    ASSERT_EQ(openpty(&master_, &slave, name, nullptr, nullptr), 0);
    close(slave);
    OpenPort(name, 115200, 8, 0, 1);
    ASSERT_EQ(Connected.load(), 2);
  }

  // What the device side received within `ms` milliseconds of quiet.
  std::string ReadDevice(int ms = 300) {
    std::string got;
    for (;;) {
      QApplication::processEvents();
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, ms) <= 0) break;
      char buf[512];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

  std::string Row(int row) const { return form_->Term.Text.ScreenLine(row); }

  // The screen font at another pixel size, as the font dialog would give it.
  static QFont Mono(int px) {
    QFont f(QStringLiteral("Monospace"));
    f.setPixelSize(px);
    return f;
  }

  TempDir home_;
  std::unique_ptr<TForm1> form_;
  int master_ = -1;
};

}  // namespace quillet::testing
