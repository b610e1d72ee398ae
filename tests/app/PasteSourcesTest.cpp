// One text pasted from the clipboard and from a file reaches the device as the same
// bytes: the text's UTF-8 bytes with their top bit cleared.
#include <QClipboard>
#include <QGuiApplication>

#include "AppFixture.h"
#include "FileDialogs.h"

namespace quillet::testing {
namespace {

using PasteSources = AppFixture;

std::string PreparedFrom(TForm1& form, bool fromFile) {
  form.MenuItem4A1and2Click(fromFile);
  const std::string prepared = PasteBuffer;
  form.MenuItem4BClick();
  return prepared;
}

TEST_F(PasteSources, ClipboardAndFileGiveTheSameBytes) {
  const std::string utf8 = "caf\xC3\xA9 \xE2\x82\xAC" "5\n10 PRINT \"\xC3\xBC\"\n";
  // 0xC3 0xA9 become "C)", the euro sign's E2 82 AC become "b" and "," (0x02 is removed).
  const std::string expected = "cafC) b,5\r10 PRINT \"C<\"\r";
  QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  const std::string file = home_ / "text.txt";
  WriteFile(file, utf8);
  FileDialogAnswer = [&](FileDialog) { return std::optional<std::string>(file); };
  const std::string fromClipboard = PreparedFrom(*form_, false);
  const std::string fromFile = PreparedFrom(*form_, true);
  FileDialogAnswer = nullptr;
  EXPECT_EQ(fromClipboard, expected);
  EXPECT_EQ(fromFile, expected);
}

}  // namespace
}  // namespace quillet::testing
