// The screen saved as a PNG: the terminal area exactly as shown (text, graphics
// layer, frame), at device pixels, as quillet-YYYYMMDD-HHMMSS.png in the folder last
// used for pictures (the options file's "folders/pictures", initially the home folder).
#pragma once
#include <QDateTime>
#include <QImage>
#include <QString>

namespace quillet {

class TForm1;

QString PictureFolder();
void RememberPictureFolder(const QString& folder);
QString PictureFileName(const QDateTime& when);

// The terminal area as the window shows it.
QImage TerminalAreaPicture(TForm1& form);
// Writes the picture; returns its path, or empty when it could not be written.
QString SaveScreenPicture(TForm1& form, const QDateTime& when = QDateTime::currentDateTime());

}  // namespace quillet
