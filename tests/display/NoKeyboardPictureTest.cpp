#include <gtest/gtest.h>

#include "NoKeyboardPicture.h"

namespace quillet {
namespace {

TEST(NoKeyboardPicture, RedSignOverKeyboardOnBlack) {
  const QImage img = NoKeyboardPicture();
  ASSERT_EQ(img.size(), QSize(150, 150));
  // Black is Image3's transparent colour: the corners must be pure black.
  for (QPoint p : {QPoint(0, 0), QPoint(149, 0), QPoint(0, 149), QPoint(149, 149)})
    EXPECT_EQ(img.pixel(p) & 0xFFFFFF, 0u);
  // The prohibition ring crosses the top centre; the bar crosses the middle.
  const QColor ring = img.pixelColor(75, 13);
  EXPECT_GT(ring.red(), 180);
  EXPECT_LT(ring.green(), 60);
  const QColor bar = img.pixelColor(75, 75);
  EXPECT_GT(bar.red(), 180);
  EXPECT_LT(bar.green(), 60);
  // Some of the keyboard shows beside the bar, light and not red.
  int keyboardPixels = 0;
  for (int y = 50; y < 100; ++y)
    for (int x = 20; x < 130; ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.green() > 150 && c.red() > 150) ++keyboardPixels;
    }
  EXPECT_GT(keyboardPixels, 100);
}

}  // namespace
}  // namespace quillet
