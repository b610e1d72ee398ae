/*
 * Checks the line store by itself first, then the whole board as a user at a terminal meets it.
 * Program is driven straight through enter, load and listing. The board tests type bytes into a
 * BoardDriver and compare take() with the exact output since the previous take(), so an extra
 * prompt or echo fails them too. State carries over from step to step within a test, and time
 * passes only in advance().
 */
#include <gtest/gtest.h>

#include "BoardDriver.h"
#include "Program.h"

namespace quillet {
namespace {

TEST(Program, NumberedLinesReplaceDeleteAndListInOrder) {
  Program p;
  EXPECT_EQ(p.enter("20 PRINT \"B\""), Program::Entry::Stored);
  EXPECT_EQ(p.enter("10 PRINT \"A\""), Program::Entry::Stored);
  // Blanks around the line go and one is put after the number, so this lists as 100 PRINT "Z". It
  // comes after 20, which text order would not give.
  EXPECT_EQ(p.enter("  100PRINT \"Z\"  "), Program::Entry::Stored);
  EXPECT_EQ(p.enter("30 REM gone soon"), Program::Entry::Stored);
  EXPECT_EQ(p.enter("20 PRINT \"b2\""), Program::Entry::Stored);
  EXPECT_EQ(p.enter("30"), Program::Entry::Deleted);
  EXPECT_EQ(p.enter("40"), Program::Entry::Deleted);  // deleting a missing line is quiet
  EXPECT_EQ(p.enter("PRINT 1"), Program::Entry::NotNumbered);
  EXPECT_EQ(p.enter("65536 X"), Program::Entry::BadNumber);
  EXPECT_EQ(p.listing(), "10 PRINT \"A\"\r\n20 PRINT \"b2\"\r\n100 PRINT \"Z\"\r\n");
}

TEST(Program, LoadReplacesProgramAndIgnoresPaddingAndLineEndStyle) {
  Program p;
  p.enter("5 REM old");
  const std::string text = std::string("20 B\r\n10 A\n30 C\rno number\r\n\r\n40 D\r\n") + std::string(7, '\0') +
                           std::string(3, '\x1a');
  // The 1 counts "no number"; the empty line and the NUL and 0x1A padding add nothing to it.
  EXPECT_EQ(p.load(text), 1);
  EXPECT_EQ(p.listing(), "10 A\r\n20 B\r\n30 C\r\n40 D\r\n");
}

TEST(Board, EchoesEditsAndStoresLinesTypedAtThePrompt) {
  test::BoardDriver t;
  EXPECT_EQ(t.take(), "> ");
  t.type("\x7f");  // nothing to erase: nothing echoed
  t.type("20 PRINT \"TWO\"\r");
  // The backspace echoes as \b, blank, \b and takes the X back, so PRINT is stored.
  t.type("10 PRINX\bT \"ONE\"\r");
  t.type("30 END\r");
  t.type("40 PRINT \"NEVER\"\r");
  t.type("30\r");
  EXPECT_EQ(t.take(),
            "20 PRINT \"TWO\"\r\n> 10 PRINX\b \bT \"ONE\"\r\n> 30 END\r\n> 40 PRINT \"NEVER\"\r\n> 30\r\n> ");
  t.type("list\r");
  EXPECT_EQ(t.take(), "list\r\n10 PRINT \"ONE\"\r\n20 PRINT \"TWO\"\r\n40 PRINT \"NEVER\"\r\n> ");
  // With END back at 30, the run stops before it reaches 40.
  t.type("30 END\rRun\r");
  EXPECT_EQ(t.take(), "30 END\r\n> Run\r\nONE\r\nTWO\r\n> ");
  // 25 runs after 10 and 20 have printed; the error names it and ends the run.
  t.type("25 GOTO 10\rRUN\r");
  EXPECT_EQ(t.take(), "25 GOTO 10\r\n> RUN\r\nONE\r\nTWO\r\n?SYNTAX ERROR IN 25\r\n> ");
  t.type("NEW\rLIST\rfrobnicate\r");
  EXPECT_EQ(t.take(), "NEW\r\n> LIST\r\n> frobnicate\r\n?SYNTAX ERROR\r\n> ");
}

TEST(Board, ShowsMouseReportsOnlyWhileReportingIsOn) {
  test::BoardDriver t;
  t.type("\x1b[<0;3;4M");  // off: swallowed, not typed
  t.type("mouse on\r");
  EXPECT_EQ(t.take(), "> mouse on\r\n\x1b[?1000h\x1b[?1006hmouse reporting on\r\n> ");
  t.type("LI");
  t.type("\x1b[<16;10;5M\x1b[<16;10;5m");
  // Classic bytes carry an offset of 32: 0x24 gives mods 4, 0x21 column 1, 0x22 row 2.
  t.type("\x1b[M\x24\x21\x22");  // classic: Shift+left at col 1, row 2
  t.type("\x1b[35;7;8M");        // urxvt: release at col 7, row 8
  EXPECT_EQ(t.take(),
            "LI\r\nmouse press col=10 row=5 mods=16\r\n> LI"
            "\r\nmouse release col=10 row=5 mods=16\r\n> LI"
            "\r\nmouse press col=1 row=2 mods=4\r\n> LI"
            "\r\nmouse release col=7 row=8 mods=0\r\n> LI");
  t.type("ST\r");  // the line typed around the reports is intact
  EXPECT_EQ(t.take(), "ST\r\n> ");
  t.type("MOUSE OFF\r\x1b[<0;1;1M");
  EXPECT_EQ(t.take(), "MOUSE OFF\r\n\x1b[?1000l\x1b[?1006lmouse reporting off\r\n> ");
}

TEST(Board, AsksForAckAndCursorPositionAndNoticesMissingReplies) {
  test::BoardDriver t;
  t.take();
  t.type("ENQ\r");
  EXPECT_EQ(t.take(), "ENQ\r\n\x05");
  t.type("\x06");
  EXPECT_EQ(t.take(), "ACK received\r\n> ");
  t.type("ENQ\r");
  t.advance(Basic::kReplyTimeout + 1);
  EXPECT_EQ(t.take(), "ENQ\r\n\x05no ACK\r\n> ");
  t.type("CPR\r");
  // The reply comes in two pieces, so the half-read sequence must survive between receive calls.
  t.type("\x1b[12;");
  t.type("3R");
  EXPECT_EQ(t.take(), "CPR\r\n\x1b[6ncursor at row=12 col=3\r\n> ");
  t.type("cpr\r");
  t.advance(Basic::kReplyTimeout + 1);
  EXPECT_EQ(t.take(), "cpr\r\n\x1b[6nno cursor position report\r\n> ");
}

TEST(Board, FunctionKeyAnnouncesReceptionAndCancelIsAcknowledged) {
  // The terminal's load: F11, the board announces and NAKs, the terminal cancels with
  // CAN and waits for ACK, then types the command itself.
  test::BoardDriver t;
  // The key drops the unfinished ab: after the cancel the prompt is empty and the next command
  // runs as typed.
  t.type("ab\x1b[23~");
  EXPECT_EQ(t.take(), "> ab\r\nXMODEM RECEIVE\r\n\x15");
  t.advance(2500);
  EXPECT_EQ(t.take(), "\x15");  // still waiting for a block
  t.type("\x18");
  EXPECT_EQ(t.take(), "\x06\r\n?XMODEM cancelled\r\n> ");
  t.type("XMODEM RECEIVE\r");
  EXPECT_EQ(t.take(), "XMODEM RECEIVE\r\nXMODEM RECEIVE\r\n\x15");
  t.type("\x1b[24~");  // inside a transfer, keys are not commands
  EXPECT_EQ(t.take(), "");
}

}  // namespace
}  // namespace quillet
