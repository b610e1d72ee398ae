/*
 * Asks the user for a file name and remembers, per kind of file, the folder it came from.
 * AskFileName opens the dialog in the folder StartFolder reads from the options file, and after an
 * accepted choice hands the name to RememberFolder, which writes that folder back under the same
 * FolderKey. Both sides must use the same key, or a choice would not be found again.
 */
#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "DisplayState.h"
#include "ExtraSettings.h"

namespace quillet {

namespace {

const QString ProgramFilter = QStringLiteral("Basic Files (*.bas *.BAS);;Text Files (*.txt *.TXT);;All Files (*)");

// The options key of each kind of file; XModem LOAD and SAVE (text or binary) share
// the program folder.
QString FolderKey(FileDialog which) {
  switch (which) {
    case FileDialog::OpenPaste: return QStringLiteral("folders/paste");
    case FileDialog::SaveLog: return QStringLiteral("folders/log");
    case FileDialog::SendRaw: return QStringLiteral("folders/raw");
    case FileDialog::XModemLoad:
    case FileDialog::XModemSave:
    case FileDialog::XModemLoadBinary:
    case FileDialog::XModemSaveBinary: break;
  }
  return QStringLiteral("folders/program");
}

}  // namespace

QString StartFolder(FileDialog which) {
  // A key never written reads as an empty string, which leads to the home folder below.
  const QString saved = ExtraSettings().value(FolderKey(which)).toString();
  // A folder that has gone (an unplugged stick) falls back to home.
  if (!saved.isEmpty() && QFileInfo(saved).isDir()) return saved;
  return QDir::homePath();
}

void RememberFolder(FileDialog which, const QString& chosenFile) {
  ExtraSettings options;
  // Only the directory is kept: choosing /home/u/prog/a.bas stores /home/u/prog. The value reaches
  // the file when options is destroyed at the end of this function.
  options.setValue(FolderKey(which), QFileInfo(chosenFile).absolutePath());
}

std::optional<std::string> AskFileName(QWidget* parent, FileDialog which) {
  // An installed hook replaces the whole dialog, so the remembered folder is neither read nor
  // changed.
  if (FileDialogAnswer) return FileDialogAnswer(which);
  QFileDialog dialog(parent);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDirectory(StartFolder(which));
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
    case FileDialog::SaveCapture:
      dialog.setWindowTitle(QStringLiteral("Raw Capture As"));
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
      // A name typed without a suffix gets this one: "prog" comes back as "prog.bas". The log and
      // capture dialogs set none.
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
  // exec() runs its own event loop, so Timer1Timer keeps ticking and reads this flag. It must be
  // cleared on cancel too, hence before the return below.
  DialogOpen = true;
  const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  DialogOpen = false;
  if (!ok) return std::nullopt;
  const QString chosen = dialog.selectedFiles().front();
  RememberFolder(which, chosen);
  // The file system's byte encoding, as callers take the path as a std::string.
  return QFile::encodeName(chosen).toStdString();
}

}  // namespace quillet
