/*
 * Shows a PlotData owned by the caller, which must outlive the window. Refresh takes in pending
 * input and asks the canvas to repaint; the canvas, like Picture for the PNG, hands the data to
 * PaintPlot. The point count and the X choice are read from the options once, in the constructor,
 * and written back when either control changes. Both exports report their outcome in the status
 * label.
 */
#include "PlotWindow.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ExtraSettings.h"
#include "PlotPainter.h"

namespace quillet {

// Keeps a reference and a callback, not copies, so a repaint uses the current rows and check box.
class PlotCanvas : public QWidget {
 public:
  PlotCanvas(PlotData& data, std::function<bool()> timeX) : data_(data), timeX_(std::move(timeX)) {
    setMinimumSize(480, 260);
    // Spares Qt erasing the background first; this relies on PaintPlot filling the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    PaintPlot(p, rect(), data_, timeX_());
  }

 private:
  PlotData& data_;
  std::function<bool()> timeX_;
};

PlotWindow::PlotWindow(PlotData& data, std::function<QString()> folder)
    : QWidget(nullptr, Qt::Window), data_(data), folder_(std::move(folder)) {
  setWindowTitle(QStringLiteral("Quillet - plot"));
  PauseButton = new QPushButton(QStringLiteral("pause"), this);
  ClearButton = new QPushButton(QStringLiteral("clear"), this);
  TimeBox = new QCheckBox(QStringLiteral("X = receive time"), this);
  PointsBox = new QSpinBox(this);
  PointsBox->setRange(PlotData::kMinPoints, PlotData::kMaxPoints);
  PointsBox->setSuffix(QStringLiteral(" points"));
  CsvButton = new QPushButton(QStringLiteral("CSV"), this);
  PngButton = new QPushButton(QStringLiteral("PNG"), this);
  Status = new QLabel(this);
  // Created without a parent; adding it to the layout below makes this window its owner.
  canvas_ = new PlotCanvas(data_, [this] { return TimeX(); });

  auto* controls = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{PauseButton, ClearButton, TimeBox, PointsBox, CsvButton, PngButton})
    controls->addWidget(w);
  controls->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(controls);
  layout->addWidget(canvas_, 1);
  layout->addWidget(Status);

  // Must precede the connections: otherwise setting the point count would run SaveOptions and
  // overwrite the stored X choice with the still unchecked box.
  LoadOptions();
  connect(PauseButton, &QPushButton::clicked, this, [this] { TogglePause(); });
  connect(ClearButton, &QPushButton::clicked, this, [this] {
    data_.Clear();
    Refresh();
  });
  connect(TimeBox, &QCheckBox::toggled, this, [this] {
    SaveOptions();
    // Repaints directly, since a new X choice does not touch the data whose change flag Refresh
    // tests.
    canvas_->update();
  });
  connect(PointsBox, &QSpinBox::valueChanged, this, [this](int n) {
    data_.SetCapacity(n);
    SaveOptions();
    Refresh();
  });
  connect(CsvButton, &QPushButton::clicked, this, [this] { ExportCsv(); });
  connect(PngButton, &QPushButton::clicked, this, [this] { ExportPng(); });
  resize(720, 400);
}

bool PlotWindow::TimeX() const { return TimeBox->isChecked(); }

void PlotWindow::Refresh() {
  // Comes before the test, so that a change it brings is painted in this same call.
  data_.ReadPending();
  if (data_.TakeChanged()) canvas_->update();
}

QImage PlotWindow::Picture() const {
  // Sized in device pixels: at a ratio of 1.5, a 480 by 260 canvas gives 720 by 390. Setting the
  // ratio on the image lets PaintPlot keep working in the canvas's own units.
  QImage image(canvas_->size() * canvas_->devicePixelRatioF(), QImage::Format_RGB32);
  image.setDevicePixelRatio(canvas_->devicePixelRatioF());
  QPainter p(&image);
  PaintPlot(p, canvas_->rect(), data_, TimeX());
  return image;
}

void PlotWindow::TogglePause() {
  data_.Paused = !data_.Paused;
  PauseButton->setText(data_.Paused ? QStringLiteral("resume") : QStringLiteral("pause"));
}

QString PlotWindow::ExportName(const char* extension) const {
  return QDir(folder_()).filePath(QStringLiteral("quillet-plot-") +
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                                  QLatin1String(extension));
}

QString PlotWindow::ExportCsv() {
  const QString path = ExportName(".csv");
  QFile f(path);
  const std::string csv = data_.Csv();
  // A write that takes fewer bytes than given counts as a failure, just like a file that does not
  // open.
  if (!f.open(QIODevice::WriteOnly) || f.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size())) {
    Status->setText(QStringLiteral("could not write ") + path);
    return {};
  }
  Status->setText(QStringLiteral("written ") + path);
  return path;
}

QString PlotWindow::ExportPng() {
  const QString path = ExportName(".png");
  if (!Picture().save(path, "PNG")) {
    Status->setText(QStringLiteral("could not write ") + path);
    return {};
  }
  Status->setText(QStringLiteral("written ") + path);
  return path;
}

void PlotWindow::LoadOptions() {
  ExtraSettings s;
  const int points = s.value(QStringLiteral("plot/points"), PlotData::kDefaultPoints).toInt();
  PointsBox->setValue(points);
  // Set by hand because valueChanged is not connected yet, and read back from the box because the
  // box clamps the stored number to its range.
  data_.SetCapacity(PointsBox->value());
  TimeBox->setChecked(s.value(QStringLiteral("plot/time"), false).toBool());
}

void PlotWindow::SaveOptions() const {
  ExtraSettings s;
  s.setValue(QStringLiteral("plot/points"), PointsBox->value());
  s.setValue(QStringLiteral("plot/time"), TimeBox->isChecked());
}

}  // namespace quillet
