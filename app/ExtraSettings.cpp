/*
 * Builds the options file's path from the settings file's directory, converting bytes to QString.
 */
#include "ExtraSettings.h"

#include <QFile>

#include "Settings.h"

namespace quillet {

QString ExtraSettingsPath() {
  return QFile::decodeName(QByteArray::fromStdString(ConfigDirOf(ConfigPath()))) +
         QStringLiteral("/Quillet64.ini");
}

}  // namespace quillet
