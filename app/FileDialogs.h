// The file dialogs of the main window.
#pragma once
#include <QFont>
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
};

// The chosen path, or nothing when cancelled.
std::optional<std::string> AskFileName(QWidget* parent, FileDialog which);

// Tests answer the dialogs through these hooks instead of a window.
inline std::function<std::optional<std::string>(FileDialog)> FileDialogAnswer;
inline std::function<std::optional<QFont>()> FontDialogAnswer;

}  // namespace quillet
