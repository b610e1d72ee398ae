#include "FileDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

#include "DisplayState.h"

namespace quillet {

namespace {

const QString ProgramFilter = QStringLiteral("Basic Files (*.bas *.BAS);;Text Files (*.txt *.TXT);;All Files (*)");

}  // namespace

std::optional<std::string> AskFileName(QWidget* parent, FileDialog which) {
  if (FileDialogAnswer) return FileDialogAnswer(which);
  QFileDialog dialog(parent);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The dialogs start in the program's own directory.
  dialog.setDirectory(QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/'));
  switch (which) {
    case FileDialog::OpenPaste:
      dialog.setWindowTitle(QStringLiteral("Open Existing File"));
      dialog.setNameFilter(ProgramFilter);
      dialog.setDefaultSuffix(QStringLiteral("bas"));
      dialog.setFileMode(QFileDialog::ExistingFile);
      dialog.setOption(QFileDialog::ReadOnly);
      break;
    case FileDialog::SaveLog:
      dialog.setWindowTitle(QStringLiteral("Save File As"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      break;
    case FileDialog::XModemLoad:
      dialog.setWindowTitle(QStringLiteral("XModem LOAD"));
      dialog.setNameFilter(ProgramFilter);
      dialog.setDefaultSuffix(QStringLiteral("bas"));
      dialog.setFileMode(QFileDialog::ExistingFile);
      break;
    case FileDialog::XModemSave:
      dialog.setWindowTitle(QStringLiteral("XModem SAVE"));
      dialog.setNameFilter(ProgramFilter);
      dialog.setDefaultSuffix(QStringLiteral("bas"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      break;
    case FileDialog::XModemLoadBinary:
    case FileDialog::SendRaw:
      dialog.setWindowTitle(which == FileDialog::SendRaw ? QStringLiteral("send raw file") : QStringLiteral("XModem LOAD"));
      dialog.setFileMode(QFileDialog::ExistingFile);
      break;
    case FileDialog::XModemSaveBinary:
      dialog.setWindowTitle(QStringLiteral("XModem SAVE"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      break;
  }
  DialogOpen = true;
  const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  DialogOpen = false;
  if (!ok) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

}  // namespace quillet
