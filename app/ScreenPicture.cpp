/*
 * Grabs the terminal area from the main window and writes it as a PNG, keeping the folder in the
 * options for next time.
 */
#include "ScreenPicture.h"

#include <QDir>

#include "ExtraSettings.h"
#include "ScreenWidgets.h"
#include "TForm1.h"

namespace quillet {

QString PictureFolder() {
  return ExtraSettings().value(QStringLiteral("folders/pictures"), QDir::homePath()).toString();
}

void RememberPictureFolder(const QString& folder) {
  ExtraSettings().setValue(QStringLiteral("folders/pictures"), folder);
}

QString PictureFileName(const QDateTime& when) {
  return QStringLiteral("quillet-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".png");
}

QImage TerminalAreaPicture(TForm1& form) {
  form.RepaintLayers();
  // Grabbing from the form rather than one layer takes in the child widgets that overlap Shape1's
  // rectangle.
  return form.grab(form.Shape1->geometry()).toImage();
}

QString SaveScreenPicture(TForm1& form, const QDateTime& when) {
  const QString folder = PictureFolder();
  const QString path = QDir(folder).filePath(PictureFileName(when));
  if (!TerminalAreaPicture(form).save(path, "PNG")) return {};
  // Reached only after a successful save, so a failed one leaves the stored folder alone.
  RememberPictureFolder(folder);
  return path;
}

}  // namespace quillet
