// Choosing another screen font rebuilds the window for the new cell, or refuses a
// font that is too small or too large and leaves everything as it was.
#include "AppFixture.h"
#include "FileDialogs.h"
#include "Notices.h"

namespace quillet::testing {
namespace {

using ScreenFont = AppFixture;

void Choose(TForm1& form, const QFont& font) {
  FontDialogAnswer = [font] { return std::optional<QFont>(font); };
  form.MenuItem5Click();
  FontDialogAnswer = nullptr;
}

TEST_F(ScreenFont, AcceptedFontRebuildsTheWindowAndDrawsInTheNewCell) {
  Feed("old text");
  const QSize before = form_->size();
  // The offscreen screen is only 800 x 600, so the new font is a smaller one.
  Choose(*form_, Mono(14));
  const int cw = form_->CellWidth, ch = form_->CellHeight;
  ASSERT_GE(cw, 8);
  // Timers that were stopped (as Timer3 is during a transfer) stay stopped.
  EXPECT_FALSE(form_->Timer3->isActive());
  EXPECT_FALSE(form_->Timer1->isActive());
  EXPECT_NE(QSize(80 * cw + 4, form_->Shape1->y() + 24 * ch + 4), before);
  EXPECT_EQ(form_->width(), 80 * cw + 4);
  EXPECT_EQ(form_->height(), form_->Shape1->y() + 24 * ch + 4);
  EXPECT_EQ(form_->minimumSize(), form_->size());
  EXPECT_EQ(form_->maximumSize(), form_->size());
  EXPECT_EQ(form_->Term.Graphics.Picture().size(), QSize(80 * cw, 24 * ch));
  EXPECT_EQ(Row(1), std::string(80, ' '));  // the screen was cleared
  // A reversed block on cell (3, 2) covers exactly that cell of the new size.
  Feed("\x1b[2;3H\x1b[7m \x1b[0m");
  const QImage& pic = form_->Term.Text.Picture();
  EXPECT_EQ(pic.size(), QSize(80 * cw, 24 * ch));
  const QRgb lit = pic.pixel(2 * cw + cw / 2, ch + ch / 2);
  EXPECT_NE(lit, qRgb(0, 0, 0));
  EXPECT_EQ(pic.pixel(3 * cw + 1, ch + ch / 2), qRgb(0, 0, 0));
  EXPECT_EQ(pic.pixel(2 * cw + cw / 2, 2 * ch + 1), qRgb(0, 0, 0));
}

TEST_F(ScreenFont, TooNarrowAFontIsRefusedWithNotice14) {
  const QSize before = form_->size();
  const int cw = form_->CellWidth;
  Choose(*form_, Mono(6));
  int code = 0;
  std::string text;
  std::array<int, 4> args{};
  ASSERT_TRUE(TakeNotice(code, text, args));
  EXPECT_EQ(code, 14);
  EXPECT_EQ(form_->size(), before);
  EXPECT_EQ(form_->CellWidth, cw);
}

TEST_F(ScreenFont, TooLargeAFontIsRefusedWithNotice15AndBothSizes) {
  const QSize before = form_->size();
  Choose(*form_, Mono(90));
  int code = 0;
  std::string text;
  std::array<int, 4> args{};
  ASSERT_TRUE(TakeNotice(code, text, args));
  EXPECT_EQ(code, 15);
  EXPECT_GT(args[0], args[2]);  // need wider than have
  EXPECT_GT(args[1], 0);
  EXPECT_EQ(form_->size(), before);
}

TEST_F(ScreenFont, RebuiltWindowStaysInsideTheWorkArea) {
  Choose(*form_, Mono(14));
  const QRect work = form_->screen()->availableGeometry();
  // Near the bottom right corner, so that the larger window would cross both edges.
  form_->move(work.right() - form_->width() - 3, work.bottom() - form_->height() - 3);
  const QPoint before = form_->pos();
  const int narrower = form_->width();
  Choose(*form_, Mono(15));
  ASSERT_GT(form_->width(), narrower);
  EXPECT_TRUE(work.contains(form_->frameGeometry())) << form_->x() << "," << form_->y();
  EXPECT_LT(form_->x(), before.x());
  EXPECT_LT(form_->y(), before.y());
  // A font that shrinks the window leaves it where it is.
  const QPoint placed = form_->pos();
  Choose(*form_, Mono(14));
  EXPECT_EQ(form_->pos(), placed);
}

}  // namespace
}  // namespace quillet::testing
