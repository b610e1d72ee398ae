// BELs from the device reach the sound device: here ALSA's "default" is a file that
// records the samples, so no sound card is needed.
#include <QTest>
#include <filesystem>

#include "AppFixture.h"
#include "BellState.h"

namespace quillet::testing {
namespace {

class BellEndToEnd : public AppFixture {
 protected:
  void SetUp() override {
    // The recording device must be in place before the first tone opens ALSA.
    raw_ = home_ / "bell.raw";
    WriteFile(home_ / ".asoundrc.recording",
              "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"|cat >> " + raw_ +
                  "\"\n  format \"raw\"\n}\n");
    AppFixture::SetUp();
    std::filesystem::rename(home_ / ".asoundrc.recording", home_ / ".asoundrc");
  }
  std::string raw_;
};

TEST_F(BellEndToEnd, ThreeBelsFromTheDevicePlayThreeTones) {
  BellVolume.store(50);
  Feed("\a\a\a");
  for (int i = 0; i < 100 && BellCount.load() != 0; ++i) QTest::qWait(20);
  // Each tone is 102 ms at 48000 Hz: 4896 samples; wait for the last one to be written.
  const std::uintmax_t expected = 3 * 4896;
  std::uintmax_t size = 0;
  for (int i = 0; i < 150; ++i) {
    std::error_code ec;
    size = std::filesystem::file_size(raw_, ec);
    if (size >= expected) break;
    QTest::qWait(20);
  }
  EXPECT_EQ(size, expected);
  EXPECT_EQ(Row(1), std::string(80, ' '));  // nothing drawn for BEL
}

}  // namespace
}  // namespace quillet::testing
