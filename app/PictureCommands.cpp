// The picture commands of the main window: the live plot window and the screen saved
// as a PNG.
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "AppGlue.h"
#include "Notices.h"
#include "PlotWindow.h"
#include "ScreenPicture.h"
#include "TForm1.h"

namespace quillet {

namespace {
constexpr std::int64_t kStatusNoteMs = 4000;
}

void TForm1::ShowStatusNote(const std::string& note) {
  StatusNote = note;
  StatusNoteUntil = NowMs() + kStatusNoteMs;
}

void TForm1::TogglePlotWindow() {
  if (Plot == nullptr) Plot = std::make_unique<PlotWindow>(PlotRows, [] { return PictureFolder(); });
  if (Plot->isVisible()) {
    Plot->hide();
    return;
  }
  Plot->show();
  Plot->raise();
}

void TForm1::SaveScreenAsPng() {
  const QString path = SaveScreenPicture(*this);
  if (!path.isEmpty()) {
    ShowStatusNote("saved " + QFileInfo(path).fileName().toStdString());
    return;
  }
  // A notice, as for a log that cannot be written: shown by the notice timer.
  RaiseNotice(33, QDir(PictureFolder()).filePath(PictureFileName(QDateTime::currentDateTime())).toStdString());
}

}  // namespace quillet
