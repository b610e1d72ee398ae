// Program and text files as the transfers read and write them.
#include <gtest/gtest.h>

#include <string>

#include "PrepareText.h"
#include "PtyTools.h"
#include "TextFile.h"

namespace quillet {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

TEST(TextFile, LinesJoinedWithLfAfterEveryLine) {
  TempDir dir;
  const struct {
    std::string file, lines;
  } cases[] = {
      {"", ""},
      {"A", "A\n"},
      {"A\r\n", "A\r\n"},
      {"A\r", "A\r"},
      {"A\nB", "A\nB\n"},
      {"A\x1a", "A\x1a\n"},
  };
  for (const auto& c : cases) {
    WriteFileBytes(dir.Path("t.txt"), c.file);
    std::string text = "stale";
    ASSERT_TRUE(ReadTextLines(dir.Path("t.txt"), text));
    EXPECT_EQ(text, c.lines) << c.file;
  }
}

TEST(TextFile, PastedFileEndingInSubStillGetsItsLastLineEnd) {
  // Loaded as lines, the SUB is followed by a line end (which becomes CR); from the
  // clipboard the same text keeps SUB as its last byte.
  TempDir dir;
  WriteFileBytes(dir.Path("sub.txt"), "10 END\r\n\x1a");
  std::string fromFile;
  ASSERT_TRUE(ReadTextLines(dir.Path("sub.txt"), fromFile));
  PrepareText(fromFile, true, false);
  EXPECT_EQ(fromFile, "10 END\r\x1a\r");
  std::string fromClipboard = "10 END\r\n\x1a";
  PrepareText(fromClipboard, true, false);
  EXPECT_EQ(fromClipboard, "10 END\r\x1a");
}

TEST(TextFile, UnreadableFilesGiveEmptyText) {
  TempDir dir;
  std::string text = "stale";
  EXPECT_FALSE(ReadTextLines(dir.Path("missing.txt"), text));
  EXPECT_EQ(text, "");
  text = "stale";
  EXPECT_FALSE(ReadWholeFile(dir.Path(""), text));  // a directory
  EXPECT_EQ(text, "");
}

TEST(TextFile, WritesReplaceTheFileAndReportEveryFailure) {
  TempDir dir;
  const std::string path = dir.Path("p.bas");
  WriteFileBytes(path, "a much longer old program\r\n");
  ASSERT_TRUE(WriteWholeFile(path, std::string("new\r\n\0x", 7)));
  EXPECT_EQ(ReadFileBytes(path), std::string("new\r\n\0x", 7));
  EXPECT_FALSE(WriteWholeFile(dir.Path("no/such/dir.bas"), "x"));
  EXPECT_FALSE(WriteWholeFile("/dev/full", "x"));  // fails when the buffer goes out
}

}  // namespace
}  // namespace quillet
