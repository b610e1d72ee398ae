// The text picture: real pixels of real glyphs.  Colour choice for each DimMode,
// the code page 437 glyphs, the backlog, clearing, and that a picture brought up
// to date lazily (rows moved as strips) equals one painted from scratch.
#include <gtest/gtest.h>

#include <QPainter>
#include <array>
#include <bitset>
#include <random>
#include <set>

#include "BellState.h"
#include "HighCharGlyphs.h"
#include "TermTestSupport.h"
#include "Terminal.h"
#include "TextLayer.h"

namespace quillet {
namespace {

using testing::Rgb;

class TextPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    Palette = DefaultPalette;
    cell = testing::TestFont();
    text.SetFont(cell.font, cell.width, cell.height);
  }
  void TearDown() override { Palette = DefaultPalette; }

  // The cell's pixels as their own image (opaque, so RGB32 holds them all).
  QImage CellImage(int col, int row) {
    return text.Picture()
        .copy((col - 1) * cell.width, (row - 1) * cell.height, cell.width, cell.height)
        .convertToFormat(QImage::Format_RGB32);
  }
  std::set<QRgb> Colours(const QImage& img) {
    std::set<QRgb> s;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) s.insert(img.pixel(x, y));
    return s;
  }
  // A cell rendered independently: glyph in ink over paper, as the layer should.
  QImage Reference(char16_t glyph, QRgb ink, QRgb paper, bool bold = false) {
    QImage img(cell.width, cell.height, QImage::Format_RGB32);
    img.fill(paper);
    QPainter p(&img);
    QFont f = cell.font;
    f.setBold(bold);
    p.setFont(f);
    p.setPen(QColor::fromRgb(ink));
    p.drawText(QPointF(0, QFontMetrics(cell.font).ascent()), QString(QChar(glyph)));
    return img;
  }

  testing::TestCell cell;
  TextLayer text;
};

TEST_F(TextPicture, SizeFollowsTheCell) {
  const QImage& img = text.Picture();
  EXPECT_EQ(img.width(), 80 * cell.width);
  EXPECT_EQ(img.height(), 24 * cell.height);
  EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
  text.DrawCell(1, 1, 'W');
  text.DrawCell(80, 24, 0xB1);
  text.Picture();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ASSERT_EQ(qAlpha(img.pixel(x, y)), 255) << x << "," << y;
  text.SetFont(cell.font, 9, 20);
  EXPECT_EQ(&text.Picture(), &img);  // the same object the window holds
  EXPECT_EQ(img.width(), 720);
  EXPECT_EQ(img.height(), 480);
}

struct ColourCase {
  const char* name;
  int dimMode;
  bool dim, reverse;
  int fg, bg;
  int ink, paper;  // palette entries the glyph and its box must show
};

const ColourCase kColourCases[] = {
    {"mode 0 normal text is bright on dimmed", 0, false, false, 1, 4, 9, 4},
    {"mode 0 dim text uses the dimmed entry", 0, true, false, 1, 4, 1, 4},
    {"mode 1 ignores dim", 1, true, false, 1, 4, 9, 4},
    {"mode 2 brightens a coloured background", 2, true, false, 1, 4, 9, 12},
    {"mode 2 keeps a black background", 2, false, false, 1, 0, 9, 0},
    {"other modes act as 2", 7, false, false, 3, 6, 11, 14},
    {"mode 0 reverse swaps after the choice", 0, false, true, 1, 4, 4, 9},
    {"mode 0 dim reverse", 0, true, true, 1, 4, 4, 1},
    {"mode 2 reverse", 2, false, true, 1, 4, 12, 9},
    {"mode 1 reverse of white on black", 1, true, true, 7, 0, 0, 15},
};

TEST_F(TextPicture, ColourChoice) {
  for (const ColourCase& c : kColourCases) {
    SCOPED_TRACE(c.name);
    text.DimMode = c.dimMode;
    text.DimAttr = c.dim;
    text.ReverseAttr = c.reverse;
    text.CurrentForeground = c.fg;
    text.CurrentBackground = c.bg;
    text.DrawCell(1, 1, 0xDB);  // full block: solid ink in the middle
    text.DrawCell(2, 1, '.');   // a dot: paper in its top left corner
    text.DrawCell(3, 1, ' ');
    const QImage block = CellImage(1, 1), dot = CellImage(2, 1), blank = CellImage(3, 1);
    EXPECT_EQ(block.pixel(cell.width / 2, cell.height / 2), Rgb(c.ink));
    EXPECT_EQ(dot.pixel(0, 0), Rgb(c.paper));
    EXPECT_TRUE(Colours(dot).count(Rgb(c.ink)) > 0 || Colours(dot).size() > 1);
    EXPECT_EQ(Colours(blank), std::set<QRgb>{Rgb(c.paper)});
  }
}

TEST_F(TextPicture, ClearAreaUsesTheDimmedBackgroundWhateverTheMode) {
  text.DimMode = 2;
  text.ReverseAttr = true;
  text.CurrentForeground = 2;
  text.CurrentBackground = 4;
  text.ClearArea(1, 1, 2, 1);
  EXPECT_EQ(Colours(CellImage(1, 1)), std::set<QRgb>{Rgb(4)});
  EXPECT_EQ(Colours(CellImage(2, 1)), std::set<QRgb>{Rgb(4)});
  EXPECT_EQ(Colours(CellImage(3, 1)), std::set<QRgb>{Rgb(0)});
  // A character drawn in the same state gets entry 12 behind it (and reverse).
  text.ReverseAttr = false;
  text.DrawCell(3, 1, ' ');
  EXPECT_EQ(Colours(CellImage(3, 1)), std::set<QRgb>{Rgb(12)});
}

TEST_F(TextPicture, HighBytesPaintCodePage437) {
  struct {
    std::uint8_t byte;
    char16_t glyph;
  } const cases[] = {{0xB0, 0x2591}, {0xFE, 0x25AA}, {0x7F, 0x2302}, {0xC9, 0x2554}, {0xE1, 0x00DF}, {0x81, 0x00FC}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    text.DrawCell(1, 1, c.byte);
    EXPECT_EQ(text.ScreenChar(1, 1), '?');
    const QImage got = CellImage(1, 1);
    EXPECT_EQ(got, Reference(c.glyph, Rgb(15), Rgb(0)));
    EXPECT_NE(got, Reference('?', Rgb(15), Rgb(0)));
  }
  EXPECT_EQ(GlyphFor(0xFF), 0x00A0);
  EXPECT_EQ(GlyphFor('A'), u'A');
}

TEST_F(TextPicture, GlyphsStayInsideTheirCell) {
  text.CurrentBackground = 1;
  text.ClearArea(1, 1, 3, 3);
  text.CurrentBackground = 4;
  text.FontStyle = FontBold | FontUnderline;
  text.DrawCell(2, 2, 'W');
  text.DrawCell(2, 2, 0xDB);
  for (const auto& [c, r] : {std::pair{1, 2}, {3, 2}, {2, 1}, {2, 3}}) EXPECT_EQ(Colours(CellImage(c, r)), std::set<QRgb>{Rgb(1)});
  EXPECT_EQ(CellImage(2, 2), Reference(0x2588, Rgb(15), Rgb(4), true).copy()) << "bold full block";
}

TEST_F(TextPicture, UnderlinedBlankShowsItsUnderline) {
  text.FontStyle = FontUnderline;
  text.DrawCell(1, 1, ' ');
  EXPECT_GT(Colours(CellImage(1, 1)).size(), 1u);
  text.FontStyle = 0;
  text.DrawCell(1, 1, ' ');
  EXPECT_EQ(Colours(CellImage(1, 1)), std::set<QRgb>{Rgb(0)});
}

TEST_F(TextPicture, BacklogKeepsOldPixelsButNotOldText) {
  text.CurrentForeground = 1;
  text.DrawCell(5, 3, 'A');
  const QImage before = CellImage(5, 3);
  text.RxBacklogHigh = true;
  text.CurrentForeground = 2;
  text.DrawCell(5, 3, 'B');
  EXPECT_EQ(text.ScreenChar(3, 5), 'B');
  EXPECT_EQ(CellImage(5, 3), before);
  // Clearing and scrolling stay exact meanwhile.
  text.ClearArea(5, 3, 5, 3);
  EXPECT_EQ(Colours(CellImage(5, 3)), std::set<QRgb>{Rgb(0)});
  text.RxBacklogHigh = false;
  text.DrawCell(5, 3, 'B');
  EXPECT_EQ(CellImage(5, 3), Reference('B', Rgb(10), Rgb(0)));
}

TEST_F(TextPicture, ScrollingMovesThePixels) {
  text.CurrentForeground = 3;
  text.CursorRow = 24;
  text.PutText(testing::Bytes("bottom line"));
  const QImage lastRow = text.Picture().copy(0, 23 * cell.height, 80 * cell.width, cell.height);
  text.PutChar('\n');
  text.PutChar('\n');
  EXPECT_EQ(text.Picture().copy(0, 21 * cell.height, 80 * cell.width, cell.height), lastRow);
  EXPECT_EQ(Colours(text.Picture().copy(0, 22 * cell.height, 80 * cell.width, 2 * cell.height)), std::set<QRgb>{Rgb(0)});
}

TEST_F(TextPicture, PaletteChangesDoNotRepaintOldCells) {
  text.CurrentForeground = 1;
  text.DrawCell(1, 1, 0xDB);
  EXPECT_EQ(CellImage(1, 1).pixel(cell.width / 2, cell.height / 2), Rgb(9));
  const QRgb oldRed = Rgb(9);
  Palette[9] = 0x123456;
  text.DrawCell(2, 1, 0xDB);
  EXPECT_EQ(CellImage(1, 1).pixel(cell.width / 2, cell.height / 2), oldRed);
  EXPECT_EQ(CellImage(2, 1).pixel(cell.width / 2, cell.height / 2), Rgb(9));
}

// The rows whose cells TakeChangedCells reported; false when none.
bool TakeChangedRows(TextLayer& text, std::bitset<24>& rows, std::array<TextLayer::ColumnSpan, 24>& spans) {
  const bool any = text.TakeChangedCells(spans);
  for (std::size_t r = 0; r < 24; ++r) rows[r] = spans[r].first <= spans[r].last;
  return any;
}

TEST_F(TextPicture, ChangedCellsNameWhatChanged) {
  std::bitset<24> rows;
  std::array<TextLayer::ColumnSpan, 24> spans;
  TakeChangedRows(text, rows, spans);  // the first call reports everything
  EXPECT_FALSE(TakeChangedRows(text, rows, spans));
  text.DrawCell(4, 5, 'x');
  text.DrawCell(1, 9, 'y');
  ASSERT_TRUE(TakeChangedRows(text, rows, spans));
  EXPECT_EQ(rows, std::bitset<24>((1u << 4) | (1u << 8)));
  EXPECT_EQ(spans[4].first, 3);
  EXPECT_EQ(spans[4].last, 3);
  EXPECT_EQ(spans[8].first, 0);
  EXPECT_EQ(spans[8].last, 0);
  text.DrawCell(4, 5, 'x');  // the same cell again: no pixel changes
  EXPECT_FALSE(TakeChangedRows(text, rows, spans));
  text.ScrollArea(1, 20, 80, 24, +1);
  EXPECT_FALSE(TakeChangedRows(text, rows, spans));  // rows 20..24 were blank: moving them changes no pixel
  text.ScrollArea(1, 1, 80, 24, +1);
  ASSERT_TRUE(TakeChangedRows(text, rows, spans));
  EXPECT_EQ(rows, std::bitset<24>((1u << 3) | (1u << 4) | (1u << 7) | (1u << 8)));
}

// Feeds a stream with colours, wraps, region scrolls both ways, partial scrolls,
// shifts and clears, asking for the picture at random moments; at checkpoints the
// picture must equal one painted from scratch out of the same cells.  A small
// alphabet makes rows look alike, so that moved and stale strips get confused if
// the bookkeeping is wrong.
TEST_F(TextPicture, LazyPictureEqualsAFreshOne) {
  std::mt19937 rng(1234);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int step = 1; step <= 20000; ++step) {
    switch (pick(0, 14)) {
      case 0: text.CurrentForeground = pick(0, 1); text.ReverseAttr = pick(0, 5) == 0; break;
      case 1: text.CurrentBackground = pick(0, 1); text.FontStyle = static_cast<FontStyleSet>(pick(0, 3)); break;
      case 2: text.ScrollArea(1, pick(1, 24), 80, pick(1, 24), pick(0, 1) ? 1 : -1); break;
      case 3: text.ScrollArea(pick(1, 80), pick(1, 24), pick(1, 80), pick(1, 24), pick(0, 1) ? 1 : -1); break;
      case 4: text.ShiftLine(pick(1, 80), 80, pick(1, 24), pick(0, 1) ? 1 : -1); break;
      case 5: text.ClearArea(pick(1, 80), pick(1, 24), pick(1, 80), pick(1, 24)); break;
      case 6: text.SetCursor(pick(1, 80), pick(1, 24)); break;
      case 7: {
        const int t = pick(1, 23);
        text.ScrollTop = t;
        text.ScrollBottom = pick(t + 1, 24);
        break;
      }
      case 8: case 9: text.PutChar('\n'); break;
      case 10: case 11: text.Picture(); break;
      default: {
        std::vector<std::uint8_t> run(static_cast<std::size_t>(pick(1, 30)));
        for (auto& b : run) b = static_cast<std::uint8_t>("ab  \xb0"[pick(0, 4)]);
        text.PutText(run);
      }
    }
    if (step % 2000 == 0) {
      SCOPED_TRACE(step);
      const QImage lazy = text.Picture().copy();
      text.SetFont(cell.font, cell.width, cell.height);  // forgets every pixel
      ASSERT_TRUE(lazy == text.Picture());
    }
  }
}

// On a screen of device pixel ratio 2 the text picture has twice the pixels in each
// direction and says so; the cells keep their places in window pixels, the glyphs are
// drawn at the finer size instead of being doubled, and the graphics layer stays in
// window pixels.
TEST(TextPictureRatio, ScaleOneAndTwo) {
  Palette = DefaultPalette;
  const testing::TestCell cell = testing::TestFont();
  QImage glyphAt[3];
  for (const int ratio : {1, 2}) {
    SCOPED_TRACE(ratio);
    Terminal term(nullptr);
    term.SetCell(cell.font, cell.width, cell.height, ratio);
    for (const char c : std::string_view("\x1b[2;3H\x1b[7m \x1b[0m\x1b[5;10HW")) term.FeedByte(static_cast<std::uint8_t>(c));
    const QImage& pic = term.Text.Picture();
    EXPECT_EQ(pic.size(), QSize(80 * cell.width * ratio, 24 * cell.height * ratio));
    EXPECT_EQ(pic.devicePixelRatio(), ratio);
    EXPECT_EQ(pic.deviceIndependentSize().toSize(), QSize(80 * cell.width, 24 * cell.height));
    EXPECT_EQ(term.Graphics.Picture().size(), QSize(80 * cell.width, 24 * cell.height));
    // The reversed blank fills exactly cell (3, 2), counted in window pixels.
    const int cw = cell.width * ratio, ch = cell.height * ratio;
    EXPECT_EQ(pic.pixel(2 * cw, ch), Rgb(7 + 8));
    EXPECT_EQ(pic.pixel(3 * cw - 1, 2 * ch - 1), Rgb(7 + 8));
    EXPECT_EQ(pic.pixel(2 * cw - 1, ch), Rgb(0));
    EXPECT_EQ(pic.pixel(3 * cw, 2 * ch - 1), Rgb(0));
    glyphAt[ratio] = pic.copy(9 * cw, 4 * ch, cw, ch).convertToFormat(QImage::Format_RGB32);
  }
  // Not the small glyph doubled: the fine one has detail inside the 2 x 2 blocks.
  const QImage doubled = glyphAt[1].scaled(glyphAt[1].size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  EXPECT_NE(glyphAt[2], doubled);
  int detail = 0;
  for (int y = 0; y + 1 < glyphAt[2].height(); y += 2)
    for (int x = 0; x + 1 < glyphAt[2].width(); x += 2) {
      const QRgb a = glyphAt[2].pixel(x, y);
      detail += (glyphAt[2].pixel(x + 1, y) != a || glyphAt[2].pixel(x, y + 1) != a) ? 1 : 0;
    }
  EXPECT_GT(detail, 5);
  // About as much ink in both, so it is the same glyph at the same place.
  auto ink = [](const QImage& img) {
    long sum = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) sum += qGray(img.pixel(x, y));
    return sum;
  };
  EXPECT_NEAR(static_cast<double>(ink(glyphAt[2])) / 4, static_cast<double>(ink(glyphAt[1])),
              0.25 * static_cast<double>(ink(glyphAt[1])));
}

TEST(TextPictureRatio, ScaledFontKeepsItsKindOfSize) {
  QFont pixels(QStringLiteral("DejaVu Sans Mono"));
  pixels.setPixelSize(15);
  EXPECT_EQ(ScaledFont(pixels, 2).pixelSize(), 30);
  EXPECT_EQ(ScaledFont(pixels, 1).pixelSize(), 15);
  QFont points(QStringLiteral("DejaVu Sans Mono"));
  points.setPointSizeF(10.5);
  EXPECT_DOUBLE_EQ(ScaledFont(points, 2).pointSizeF(), 21.0);
}

}  // namespace
}  // namespace quillet
