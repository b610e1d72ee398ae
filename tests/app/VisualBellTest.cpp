// Without a sound device a BEL flashes the window's frame, so it is never silent and
// invisible; a volume of 0 is silence by choice and flashes nothing.
#include <QTest>
#include <filesystem>

#include "AppFixture.h"
#include "BellState.h"

namespace quillet::testing {
namespace {

class VisualBell : public AppFixture {
 protected:
  void SetUp() override {
    // ALSA reads its configuration at the first tone: "default" is a device that
    // does not exist from the start (this test runs in its own process).
    AppFixture::SetUp();
    WriteFile(home_ / ".asoundrc", "pcm.!default {\n  type plug\n  slave.pcm \"quillet_no_such_device\"\n}\n");
  }

  // The frame's colour as painted.
  QRgb FramePixel() { return form_->Shape1->grab().toImage().pixel(1, 1); }

  // Ticks until the bell thread has taken the bells and a tick has seen the result.
  void TickUntilBellsTaken() {
    for (int i = 0; i < 200 && BellCount.load() != 0; ++i) QTest::qWait(10);
    QTest::qWait(20);
    Tick();
  }
};

TEST_F(VisualBell, NoSoundDeviceFlashesTheFrameVolumeZeroDoesNot) {
  const QRgb normal = FramePixel();
  BellVolume.store(50);
  Feed("\a");
  TickUntilBellsTaken();
  EXPECT_TRUE(form_->Shape1->Flashing());
  EXPECT_NE(FramePixel(), normal);
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_FALSE(form_->Shape1->Flashing());
  EXPECT_EQ(FramePixel(), normal);

  BellVolume.store(0);
  Feed("\a\a");
  TickUntilBellsTaken();
  EXPECT_FALSE(form_->Shape1->Flashing());
  EXPECT_EQ(FramePixel(), normal);
  BellVolume.store(50);
}

}  // namespace
}  // namespace quillet::testing
