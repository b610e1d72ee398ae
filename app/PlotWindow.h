// The live plot window "Quillet - plot": the curves of the numbers in the received
// text lines, with pause/resume, clear, X as line count or receive time, the number
// of points kept, and CSV and PNG export to the pictures folder.  It only draws when
// the main tick hands it a change (Refresh), so at most once a tick.
#pragma once
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

#include "PlotData.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace quillet {

class PlotCanvas;

class PlotWindow : public QWidget {
 public:
  // The folder the exports go to, asked at each export.
  PlotWindow(PlotData& data, std::function<QString()> folder);

  PlotData& Data() { return data_; }
  bool TimeX() const;
  // Repaints when the data changed since the last call.
  void Refresh();
  // The plot as the window shows it.
  QImage Picture() const;

  // Exports; the path written, or empty (and the reason shown in the window).
  QString ExportCsv();
  QString ExportPng();

  QPushButton *PauseButton, *ClearButton, *CsvButton, *PngButton;
  QCheckBox* TimeBox;
  QSpinBox* PointsBox;
  QLabel* Status;

 private:
  QString ExportName(const char* extension) const;
  void TogglePause();
  void LoadOptions();
  void SaveOptions() const;

  PlotData& data_;
  std::function<QString()> folder_;
  PlotCanvas* canvas_;
};

}  // namespace quillet
