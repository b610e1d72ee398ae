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
  // Shown once the key or menu handler has returned.
  const std::string folder = QDir::toNativeSeparators(PictureFolder()).toStdString();
  QTimer::singleShot(0, this, [this, folder] {
    ShowMessage(FrameMessage({"Could not write the screen picture in:", folder}), true);
  });
}

}  // namespace quillet
