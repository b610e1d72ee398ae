// A program listing pasted from a file into a slow board with a small input buffer
// arrives whole: the paste keeps pace with the board's echo.
#include <QTest>
#include <fstream>
#include <sstream>

#include "AppFixture.h"
#include "FileDialogs.h"
#include "Processes.h"

namespace quillet::testing {
namespace {

using PasteEndToEnd = AppFixture;

TEST_F(PasteEndToEnd, ListingReachesASlowBoardComplete) {
  const std::string link = home_ / "board", stored = home_ / "program.txt", file = home_ / "listing.bas";
  Process sim;
  ASSERT_TRUE(sim.Start({std::string(std::getenv("QUILLET_BINARY_DIR")) + "/tools/quillet-sim", "--link", link,
                         "--slow", "--char-ms", "2", "--buffer", "64", "--quiet", "--program-file", stored}));
  for (int i = 0; i < 100 && !std::filesystem::exists(link); ++i) QTest::qWait(20);
  std::string listing;
  for (int n = 1; n <= 200; ++n) listing += std::to_string(n * 10) + " PRINT \"LINE " + std::to_string(n) + "\"\n";
  std::ofstream(file) << listing;

  OpenPort(link, 115200, 8, 0, 1);
  ASSERT_EQ(Connected.load(), 2);
  FileDialogAnswer = [&](FileDialog) { return std::optional<std::string>(file); };
  form_->MenuItem4A1and2Click(true);
  FileDialogAnswer = nullptr;
  ASSERT_NE(PastePos, 0);
  form_->Timer1->start();
  form_->Timer3->start();
  for (int waited = 0; PastePos != 0 && waited < 240000; waited += 100) QTest::qWait(100);
  ASSERT_EQ(PastePos, 0) << "paste did not finish";
  QTest::qWait(1500);  // the board's echo of the last line
  form_->Timer1->stop();
  form_->Timer3->stop();
  ClosePort();
  ASSERT_EQ(sim.Stop(), 0);

  std::ifstream in(stored, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  std::string expected;
  for (std::size_t start = 0; start < listing.size();) {
    const std::size_t end = listing.find('\n', start);
    expected += listing.substr(start, end - start) + "\r\n";
    start = end + 1;
  }
  EXPECT_EQ(got.str(), expected + "dropped 0\n");
}

}  // namespace
}  // namespace quillet::testing
