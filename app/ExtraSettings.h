// Options that came after the 25-line settings file live in a second file beside it,
// "Quillet64.ini" (QSettings' INI format), so that the settings file itself stays
// exactly as every version reads and writes it.  Each subsystem keeps its options in
// its own group ("line/...", "history/...", "link/...", "folders/...", "plot/...").
#pragma once
#include <QSettings>
#include <QString>

namespace quillet {

// Path of the options file: the settings file's directory + "/Quillet64.ini".
QString ExtraSettingsPath();

// The options file, opened for reading or writing (QSettings writes when destroyed or
// synced; a missing file reads as all defaults).
class ExtraSettings : public QSettings {
 public:
  ExtraSettings() : QSettings(ExtraSettingsPath(), QSettings::IniFormat) {}
};

}  // namespace quillet
