// The live plot window and the screen saved as a PNG, in the real main window.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

#include "AppFixture.h"
#include "ExtraSettings.h"
#include "Notices.h"
#include "PlotPainter.h"
#include "PlotWindow.h"
#include "ScreenPicture.h"

namespace quillet::testing {
namespace {

using Pictures = AppFixture;

// True when a pixel of `colour` lies within 2 pixels of (x, y).
bool ColourNear(const QImage& image, int x, int y, QColor colour) {
  // Searches a 5 by 5 square for an exact colour match. The slack in position allows for rounding
  // and for where a thin line lands; points outside the image are skipped.
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const QPoint p(x + dx, y + dy);
      if (image.valid(p) && QColor(image.pixel(p)) == colour) return true;
    }
  return false;
}

TEST_F(Pictures, AltGOpensThePlotWhichDrawsEachSeriesWhereItsValuesAre) {
  QTest::keyClick(form_.get(), Qt::Key_G, Qt::AltModifier);
  ASSERT_NE(form_->Plot, nullptr);
  ASSERT_TRUE(form_->Plot->isVisible());
  EXPECT_EQ(form_->Plot->windowTitle().toStdString(), "Quillet - plot");
  // up rises 0..10 over the lines, down falls 10..0; escape sequences are not text.
  std::string lines = "booting\r\n";
  // For i = 3 the line reads "up:3, down=7" once the colour sequences are gone, so both the colon
  // and the equals form are covered.
  for (int i = 0; i <= 10; ++i)
    lines += "\x1b[32mup:" + std::to_string(i) + "\x1b[0m, down=" + std::to_string(10 - i) + "\r\n";
  Feed(lines);
  // Eleven rows for twelve lines: "booting" holds no value and adds none.
  ASSERT_EQ(form_->PlotRows.Rows(), 11u);
  ASSERT_EQ(form_->PlotRows.SeriesCount(), 2u);
  EXPECT_EQ(form_->PlotRows.SeriesName(0), "up");
  EXPECT_EQ(form_->PlotRows.SeriesName(1), "down");

  const QImage picture = form_->Plot->Picture();
  const QRect area = PlotCurveArea(QRect(QPoint(0, 0), picture.size() / picture.devicePixelRatio()));
  // Maps fractions of the curve area to a point. fy counts from the bottom because image rows grow
  // downwards, so at(0, 0) is the bottom left corner.
  const auto at = [&](double fx, double fy) {
    return QPoint(static_cast<int>(std::lround(area.left() + fx * (area.width() - 1))),
                  static_cast<int>(std::lround(area.bottom() - fy * (area.height() - 1))));
  };
  // Row i lies at fraction i/10 across, so up is at height f and down at 1 - f. At 0.3 that is the
  // row with up 3 and down 7.
  for (const double f : {0.3, 0.5, 0.95}) {  // (the legend covers the top left corner)
    const QPoint up = at(f, f), down = at(f, 1 - f);
    EXPECT_TRUE(ColourNear(picture, up.x(), up.y(), PlotSeriesColour(0))) << "up at " << f;
    EXPECT_TRUE(ColourNear(picture, down.x(), down.y(), PlotSeriesColour(1))) << "down at " << f;
  }
  // Nowhere near where the other curve is not.
  EXPECT_FALSE(ColourNear(picture, at(0.9, 0.1).x(), at(0.9, 0.1).y(), PlotSeriesColour(0)));

  QTest::keyClick(form_.get(), Qt::Key_G, Qt::AltModifier);
  // The same key hides the window but the Plot object stays, so it can still be asked.
  EXPECT_FALSE(form_->Plot->isVisible());
  Feed("up:99\r\n");  // closed: nothing is read
  EXPECT_EQ(form_->PlotRows.Rows(), 11u);
}

TEST_F(Pictures, CsvExportHoldsWhatWasPrinted) {
  // The plot has to be open before the lines arrive, because a closed one collects no rows.
  form_->TogglePlotWindow();
  Feed("t=1.5 v=-2e-3\r\nt=2.25 v=40\r\n");
  const QString path = form_->Plot->ExportCsv();
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(path.startsWith(QDir::homePath()));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString csv = QString::fromLatin1(f.readAll());
  const QStringList rows = csv.split(QLatin1Char('\n'));
  // Header and two rows; a line end after the last row would add an empty fourth entry, hence at
  // least 3.
  ASSERT_GE(rows.size(), 3);
  EXPECT_EQ(rows[0].toStdString(), "line,seconds,t,v");
  // Columns are line number, seconds since the first row, then the series; -2e-3 comes out as
  // -0.002.
  EXPECT_TRUE(rows[1].startsWith(QStringLiteral("1,0,1.5,-0.002"))) << rows[1].toStdString();
  // Only the end is compared, since the seconds column depends on how fast the test ran.
  EXPECT_TRUE(rows[2].endsWith(QStringLiteral(",2.25,40"))) << rows[2].toStdString();
}

TEST_F(Pictures, AltSWritesTheTerminalAreaAsShownAndNamesItInTheStatusLine) {
  Feed("\x1b[31mred text\x1b[0m\r\n\x10" "CLEAR\r\x10INK 2\r\x10LINE 0,0,200,100\r");
  QTest::keyClick(form_.get(), Qt::Key_S, Qt::AltModifier);
  const QStringList written = QDir(QDir::homePath()).entryList({QStringLiteral("quillet-*.png")});
  // Exactly one match also relies on the home folder holding no earlier picture.
  ASSERT_EQ(written.size(), 1);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^quillet-\\d{8}-\\d{6}\\.png$")).match(written[0]).hasMatch());
  Tick();
  EXPECT_EQ(form_->Label1->text().toStdString(), "saved " + written[0].toStdString());

  QImage saved(QDir(QDir::homePath()).filePath(written[0]));
  // QImage's comparison fails for differing formats even when the pixels agree, so the fresh
  // picture is converted to the format the PNG loaded with.
  const QImage shown = TerminalAreaPicture(*form_).convertToFormat(saved.format());
  ASSERT_EQ(saved.size(), shown.size());
  EXPECT_EQ(saved, shown);
  const qreal dpr = form_->devicePixelRatioF();
  // The file is in device pixels: the width of Shape1 times the screen's pixel ratio.
  EXPECT_EQ(saved.width(), static_cast<int>(form_->Shape1->width() * dpr));
  // The frame is part of it.
  EXPECT_EQ(QColor(saved.pixel(0, 0)), QColor::fromRgb(ToQRgb(Palette[0])));
}

TEST_F(Pictures, APictureFolderThatCannotBeWrittenWritesNothing) {
  ExtraSettings().setValue(QStringLiteral("folders/pictures"), QDir::homePath() + QStringLiteral("/no/such/folder"));
  EXPECT_TRUE(SaveScreenPicture(*form_).isEmpty());
  // The home folder is checked too, so a silent fallback to it would be caught.
  EXPECT_TRUE(QDir(QDir::homePath()).entryList({QStringLiteral("quillet-*.png")}).isEmpty());
  // Alt+S's path: the failure is a notice naming the file.
  form_->SaveScreenAsPng();
  std::string message;
  ASSERT_TRUE(TakeNoticeMessage(message));
  EXPECT_NE(message.find("Could not write the screen picture:"), std::string::npos) << message;
  EXPECT_NE(message.find("/no/such/folder/quillet-"), std::string::npos) << message;
  // With the folder set to one that exists, the same call succeeds, which pins the earlier failure
  // on the folder.
  ExtraSettings().setValue(QStringLiteral("folders/pictures"), QDir::homePath());
  EXPECT_FALSE(SaveScreenPicture(*form_).isEmpty());
}

}  // namespace
}  // namespace quillet::testing
