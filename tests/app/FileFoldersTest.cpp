// The file dialogs start where the user last chose a file of the same kind, also in
// the next run, and in the home folder before that.
#include <QFileDialog>

#include "AppFixture.h"
#include "ExtraSettings.h"
#include "FileDialogs.h"
#include "ModalHelper.h"

namespace quillet::testing {
namespace {

using FileFolders = AppFixture;
using testing_support::WhenModal;

// Runs the real dialog: notes the folder it starts in, then picks `file` (or cancels).
QString StartsIn(TForm1& form, FileDialog which, const QString& file, std::optional<std::string>& chosen) {
  QString folder;
  WhenModal<QFileDialog>([&](QFileDialog* d) {
    folder = d->directory().absolutePath();
    if (file.isEmpty()) {
      d->reject();
    } else {
      d->selectFile(file);
      static_cast<QDialog*>(d)->accept();
    }
  });
  chosen = AskFileName(&form, which);
  return folder;
}

TEST_F(FileFolders, EachKindStartsInItsLastFolderAndHomeBefore) {
  const QString home = QString::fromStdString(home_.Path());
  std::filesystem::create_directories(home_ / "programs");
  std::filesystem::create_directories(home_ / "logs");
  const QString program = QString::fromStdString(home_ / "programs/demo.bas");
  WriteFile(program.toStdString(), "10 END\n");
  std::optional<std::string> chosen;

  EXPECT_EQ(StartsIn(*form_, FileDialog::XModemLoad, program, chosen), home);
  EXPECT_EQ(chosen, program.toStdString());
  EXPECT_EQ(StartsIn(*form_, FileDialog::SaveLog, QString::fromStdString(home_ / "logs/today.log"), chosen), home);
  // Cancelling remembers nothing.
  EXPECT_EQ(StartsIn(*form_, FileDialog::OpenPaste, QString(), chosen), home);
  EXPECT_FALSE(chosen);

  // The program folder serves LOAD and SAVE; the log folder only the log.
  EXPECT_EQ(StartsIn(*form_, FileDialog::XModemSave, QString(), chosen), home + "/programs");
  EXPECT_EQ(StartsIn(*form_, FileDialog::XModemLoadBinary, QString(), chosen), home + "/programs");
  EXPECT_EQ(StartsIn(*form_, FileDialog::SendRaw, QString(), chosen), home);
  EXPECT_EQ(StartsIn(*form_, FileDialog::SaveLog, QString(), chosen), home + "/logs");
  EXPECT_EQ(StartsIn(*form_, FileDialog::OpenPaste, QString(), chosen), home);

  // Next run: read back from the options file; a folder that has gone gives home.
  EXPECT_EQ(ExtraSettings().value("folders/program").toString(), home + "/programs");
  std::filesystem::remove_all(home_ / "logs");
  EXPECT_EQ(StartFolder(FileDialog::XModemLoad), home + "/programs");
  EXPECT_EQ(StartFolder(FileDialog::SaveLog), home);
}

}  // namespace
}  // namespace quillet::testing
