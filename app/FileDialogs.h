// The file dialogs of the main window.
#pragma once
#include <QFont>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace quillet {

enum class FileDialog {
  OpenPaste,   // OpenDialog1 "Open Existing File"
  SaveLog,     // SaveDialog1 "Save File As"
  XModemLoad,  // OpenDialog2 "XModem LOAD"
  XModemSave,  // SaveDialog2 "XModem SAVE"
  XModemLoadBinary,  // the same for any file, taken byte for byte
  XModemSaveBinary,
  SendRaw,     // "send raw file"
  SaveCapture, // "Raw Capture As": the raw capture's file
};

// The chosen path, or nothing when cancelled.  Each kind of file (paste text, log,
// XModem program, raw file) starts in the folder last used for it, kept in the options file's
// "folders" group across runs; the user's home folder before the first choice.
std::optional<std::string> AskFileName(QWidget* parent, FileDialog which);

// The folder a dialog of that kind starts in, and remembering the one a file was
// chosen in (AskFileName does both).
QString StartFolder(FileDialog which);
void RememberFolder(FileDialog which, const QString& chosenFile);

// Tests answer the dialogs through these hooks instead of a window.
inline std::function<std::optional<std::string>(FileDialog)> FileDialogAnswer;
inline std::function<std::optional<QFont>()> FontDialogAnswer;

}  // namespace quillet
