// XModem LOAD and SAVE against a scripted device on the far end of a pty.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "PrepareText.h"
#include "XModem.h"
#include "XModemTestSupport.h"

namespace quillet {
namespace {

using testing::ReadFileBytes;
using testing::RecordingUi;
using testing::ScriptedDevice;
using testing::TempDir;
using testing::TerminalWire;
using testing::WriteFileBytes;

// Typed as char so that they can be appended to and compared with the std::string buffers in which
// the device side collects its bytes.
constexpr char SOH = 1, EOT = 4, ACK = 6, NAK = 21, CAN = 24;
// SAVE overwrites its byte count with these 16 spaces and a CR when it ends, so the expected
// screen text of tests that got as far as a block contains them.
const std::string kBlank16(16, ' ');

std::string Wire(const XModemBlock& b) { return std::string(b.begin(), b.end()); }

// Builds the block a correct sender would send. The data is a copy, so resize can pad it with NULs
// or cut it at 128 bytes without touching the caller's string. BlockOf(1, "A\r") gives 1, 1, 254,
// 'A', 13, then 126 zeros and the checksum 78.
std::string BlockOf(std::uint8_t n, std::string data) {
  data.resize(128, '\0');
  return Wire(BuildBlock(n, reinterpret_cast<const std::uint8_t*>(data.data())));
}

// ---------------------------------------------------------------- pure pieces

TEST(XModemBlock, OneLetterProgram) {
  std::string text = "A";
  // PrepareText adds the final CR and pads to a multiple of 128, which BuildBlock relies on
  // because it is given only a pointer and no length.
  PrepareText(text, false, true);
  ASSERT_EQ(text.size(), 128u);
  const XModemBlock b = BuildBlock(1, reinterpret_cast<const std::uint8_t*>(text.data()));
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[2], 254);
  EXPECT_EQ(b[3], 'A');
  EXPECT_EQ(b[4], 13);
  for (int i = 5; i < 131; ++i) ASSERT_EQ(b[i], 0) << i;
  // Only the data counts: 65 for 'A' plus 13 for the CR is 78, and the NUL padding adds nothing.
  EXPECT_EQ(b[131], 78);
}

TEST(XModemBlock, NumbersAndChecksums) {
  std::uint8_t data[128];
  // The values run from 200 to 255 and then wrap to 0..71, so the sum needs unsigned bytes and
  // passes 256 many times: 15296 in total, which leaves 192 as the checksum.
  for (int i = 0; i < 128; ++i) data[i] = static_cast<std::uint8_t>(200 + i);
  struct {
    std::uint8_t n, complement;
  } cases[] = {{1, 254}, {255, 0}, {0, 255}, {128, 127}};
  // The complement is 255 - n. The cases include both ends of the byte range, because a long
  // transfer wraps from 255 to 0.
  for (const auto& c : cases) {
    const XModemBlock b = BuildBlock(c.n, data);
    EXPECT_EQ(b[1], c.n);
    EXPECT_EQ(b[2], c.complement);
    // The sum of SOH, n and 255 - n is 256: the checksum equals the sum of all 131.
    unsigned all = 0;
    for (int i = 0; i < 131; ++i) all += b[i];
    EXPECT_EQ(b[131], all % 256);
  }
  // Block number 7 is arbitrary: the number and its complement must not influence the last byte.
  EXPECT_EQ(XModemChecksum(data, 128), BuildBlock(7, data)[131]);
  unsigned sum = 0;
  for (int i = 0; i < 128; ++i) sum += data[i];
  EXPECT_EQ(XModemChecksum(data, 128), sum % 256);
}

// ---------------------------------------------------------------- LOAD

// The device's side of the start: it answers the CAN with ACK, then waits for the
// command that makes it receive again and asks for the first block with NAK.
bool DeviceStartsReceiving(ScriptedDevice& dev, std::string& command) {
  // False means that the CAN did not come. The device threads then return at once, so the join in
  // the test still completes and the expectations report the failure.
  if (!dev.WaitFor(CAN, 3000)) return false;
  dev.WriteByte(ACK);
  // "XMODEM RECEIVE\r" is 15 bytes long. The NAK follows whatever was read, so a test that cares
  // about the wording has to check `command` itself.
  command = dev.Read(15, 3000);
  dev.WriteByte(NAK);
  return true;
}

// What the device receives until the line goes quiet; an EOT at its end is acknowledged.
std::string ReadToTheEnd(ScriptedDevice& dev) {
  // A transfer that was broken off ends in CAN instead of EOT and gets no answer here. The test
  // for empty comes first because back() needs at least one character.
  std::string got = dev.ReadUntilQuiet(300);
  if (!got.empty() && got.back() == EOT) dev.WriteByte(ACK);
  return got;
}

// The wire is a member, so the rings and the pump are ready before a test starts its device
// thread, and its destructor puts the global connection and stop flags back for the next test.
// Only one fixture may be alive at a time for that reason.
struct LoadFixture {
  TempDir dir;
  TerminalWire wire;
  RecordingUi ui;
  explicit LoadFixture(const std::string& file) {
    WriteFileBytes(dir.Path("prog.bas"), file);
    ui.loadFile = dir.Path("prog.bas");
  }
};

TEST(XModemLoad, OneLetterFileGoesAsOneBlockAndEot) {
  LoadFixture f("A");
  std::string command, block, after;
  // XModemLoad blocks the test's thread until the transfer is over, so the device has to play its
  // part on a second one. What it collects is read only after join(), which is why these strings
  // need no lock.
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    if (!DeviceStartsReceiving(dev, command)) return;
    block = dev.Read(132, 3000);
    dev.WriteByte(ACK);
    after = ReadToTheEnd(dev);
  });
  XModemLoad(f.ui);
  device.join();
  EXPECT_EQ(command, "XMODEM RECEIVE\r");
  EXPECT_EQ(block, BlockOf(1, "A\r"));
  EXPECT_EQ(after, std::string(1, EOT));
  // The number is what is left before a block goes out, padding included; "wait..." follows when
  // no block is left to send.
  EXPECT_EQ(f.ui.shown, "  128 \r  wait...\r");
  EXPECT_TRUE(f.ui.messages.empty());
}

TEST(XModemLoad, ThreeHundredBytesShowTheBytesLeft) {
  // 299 letters and the final CR: 300 bytes, padded to 384.
  LoadFixture f(std::string(299, 'P'));
  std::string blocks;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    std::string command;
    if (!DeviceStartsReceiving(dev, command)) return;
    // Each block must be acknowledged before the next one is sent, so the reads and the ACKs
    // alternate.
    for (int i = 0; i < 3; ++i) {
      blocks += dev.Read(132, 3000);
      dev.WriteByte(ACK);
    }
    blocks += ReadToTheEnd(dev);
  });
  XModemLoad(f.ui);
  device.join();
  std::string text(299, 'P');
  PrepareText(text, false, true);
  ASSERT_EQ(text.size(), 384u);
  // The last block holds the remaining 44 bytes of text (300 - 256) and 84 NULs. Comparing all the
  // bytes in one string also shows that nothing was sent between the blocks.
  EXPECT_EQ(blocks, BlockOf(1, text.substr(0, 128)) + BlockOf(2, text.substr(128, 128)) +
                        BlockOf(3, text.substr(256, 128)) + EOT);
  EXPECT_EQ(f.ui.shown, "  384 \r  256 \r  128 \r  wait...\r");
}

TEST(XModemLoad, BlockAfter255IsNumberedZero) {
  // 257 blocks: numbers 1..255, then 0, then 1 again.
  std::string file;
  // Each line is 127 letters and a line feed, 128 bytes, so 257 lines fill 257 blocks exactly,
  // provided that PrepareText keeps a line end at one byte and adds none at the end.
  for (int i = 0; i < 257; ++i) file += std::string(127, static_cast<char>('a' + i % 26)) + "\n";
  LoadFixture f(file);
  std::vector<int> numbers;
  bool complementsOk = true;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    std::string command;
    if (!DeviceStartsReceiving(dev, command)) return;
    for (;;) {
      // One byte is read first because an EOT comes alone: asking for 132 bytes at once would wait
      // for the whole timeout at the end of the file. An EOT is acknowledged and then leaves the
      // loop through the next test, as it is not SOH.
      std::string b = dev.Read(1, 3000);
      if (b == std::string(1, EOT)) dev.WriteByte(ACK);
      if (b.empty() || b[0] != SOH) break;
      b += dev.Read(131, 3000);
      // The cast matters where char is signed: number 255 would otherwise be stored as -1.
      numbers.push_back(static_cast<std::uint8_t>(b[1]));
      complementsOk &= static_cast<std::uint8_t>(b[2]) == 255 - static_cast<std::uint8_t>(b[1]);
      dev.WriteByte(ACK);
    }
  });
  XModemLoad(f.ui);
  device.join();
  ASSERT_EQ(numbers.size(), 257u);
  // Index i holds the number (i + 1) % 256, so index 254 is the last one before the wrap.
  EXPECT_EQ(numbers[254], 255);
  EXPECT_EQ(numbers[255], 0);
  EXPECT_EQ(numbers[256], 1);
  EXPECT_TRUE(complementsOk);
}

TEST(XModemLoad, NakMakesTheBlockGoAgain) {
  // 200 letters and the final CR are 201 bytes, padded to 256: two blocks, so the test can see
  // that the number moves on only after the ACK.
  LoadFixture f(std::string(200, 'N'));
  std::string first, repeat, second, after;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    std::string command;
    if (!DeviceStartsReceiving(dev, command)) return;
    first = dev.Read(132, 3000);
    dev.WriteByte(NAK);  // got it damaged
    repeat = dev.Read(132, 3000);
    dev.Write("noise");  // other bytes are skipped while waiting for the answer
    dev.WriteByte(ACK);
    second = dev.Read(132, 3000);
    dev.WriteByte(ACK);
    after = ReadToTheEnd(dev);
  });
  XModemLoad(f.ui);
  device.join();
  EXPECT_EQ(first[1], 1);
  // The repeat must be identical down to its number. A sender that counted up on a NAK would send
  // block 2 here and lose the first 128 bytes.
  EXPECT_EQ(repeat, first);
  EXPECT_EQ(static_cast<std::uint8_t>(second[1]), 2);
  EXPECT_EQ(after, std::string(1, EOT));
}

TEST(XModemLoad, TenNaksInARowGiveUpWithCan) {
  LoadFixture f("10 PRINT\n");
  int sends = 0;
  std::string after;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    std::string command;
    if (!DeviceStartsReceiving(dev, command)) return;
    for (;;) {
      // A full block means another try; anything shorter is what the sender says when it gives up.
      // The two CANs arrive in this read, which then runs into its timeout of one second.
      const std::string b = dev.Read(132, 1000);
      if (b.size() != 132) {
        after = b + dev.ReadUntilQuiet(300);
        break;
      }
      ++sends;
      dev.WriteByte(NAK);
    }
  });
  XModemLoad(f.ui);
  device.join();
  // The first send counts as a try, so the limit is the total number of sends and not the number
  // of repeats.
  EXPECT_EQ(sends, XModemMaxTries);
  EXPECT_EQ(after, std::string(2, CAN));
  EXPECT_EQ(f.ui.shown, "  128 \r  wait...\r  load failed\r");
}

TEST(XModemLoad, NoAckToCanEndsSilently) {
  LoadFixture f("A");
  std::string got;
  // The device listens but does not answer. The window of 3500 ms is longer than a three-second
  // wait, so a second CAN sent after such a wait would still show up in `got`.
  std::thread device([&] { got = ScriptedDevice(f.wire.pty.master).ReadUntilQuiet(3500); });
  XModemLoad(f.ui);
  device.join();
  EXPECT_EQ(got, std::string(1, CAN));
  // The file dialog opens only after the device has answered the CAN, so a user without a device
  // on the line is not asked for a file.
  EXPECT_EQ(f.ui.loadDialogs, 0);
  EXPECT_EQ(f.ui.shown, "");
}

TEST(XModemLoad, NoNakAfterTheCommandSendsNothingMore) {
  LoadFixture f("A");
  std::string got;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    if (!dev.WaitFor(CAN, 3000)) return;
    dev.WriteByte(ACK);
    got = dev.ReadUntilQuiet(3500);
  });
  XModemLoad(f.ui);
  device.join();
  // The command went out, but without a NAK there is no sign of a receiver: neither a block nor a
  // CAN follows it. "wait..." is shown all the same, as the transfer had got past the choice of
  // the file.
  EXPECT_EQ(got, "XMODEM RECEIVE\r");
  EXPECT_EQ(f.ui.shown, "  wait...\r");
}

// A lost ACK counts as a NAK: after three seconds the block goes again.
TEST(XModemLoad, NoAckAfterABlockSendsItAgain) {
  LoadFixture f(std::string(200, 'Q'));
  std::string first, repeat, second, after;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    std::string command;
    if (!DeviceStartsReceiving(dev, command)) return;
    first = dev.Read(132, 3000);
    // The limit must be longer than the sender's three seconds, or the read would end before the
    // repeat arrives.
    repeat = dev.Read(132, 4500);  // our ACK "got lost"
    dev.WriteByte(ACK);
    second = dev.Read(132, 3000);
    dev.WriteByte(ACK);
    after = ReadToTheEnd(dev);
  });
  XModemLoad(f.ui);
  device.join();
  EXPECT_EQ(first.size(), 132u);
  EXPECT_EQ(repeat, first);
  // The late repeat is still block 1, and the ACK for it moves the sender on by one block only.
  EXPECT_EQ(static_cast<std::uint8_t>(second[1]), 2);
  EXPECT_EQ(after, std::string(1, EOT));
  EXPECT_EQ(f.ui.shown, "  256 \r  128 \r  wait...\r");
}

// The EOT waits for its ACK: a NAK or silence sends it again.
TEST(XModemLoad, EotIsRepeatedUntilAcknowledged) {
  LoadFixture f("A");
  std::string eots;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    std::string command;
    if (!DeviceStartsReceiving(dev, command)) return;
    dev.Read(132, 3000);
    dev.WriteByte(ACK);
    eots += dev.Read(1, 3000);
    dev.WriteByte(NAK);
    eots += dev.Read(1, 3000);
    eots += dev.Read(1, 4500);  // no answer: after three seconds it comes again
    dev.WriteByte(ACK);
    // Catches a fourth EOT, which would mean that the ACK did not end the transfer.
    eots += dev.ReadUntilQuiet(300);
  });
  XModemLoad(f.ui);
  device.join();
  EXPECT_EQ(eots, std::string(3, EOT));
  EXPECT_EQ(f.ui.shown, "  128 \r  wait...\r");
}

TEST(XModemLoad, CtrlCStopsAndSendsCanCan) {
  LoadFixture f(std::string(400, 'C'));
  std::string first, after;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    std::string command;
    if (!DeviceStartsReceiving(dev, command)) return;
    first = dev.Read(132, 3000);
    // Set before the ACK is written: the other way round the sender could pick up the ACK and
    // start block 2 before it sees the key. The flag is atomic because this is the device's
    // thread.
    f.ui.abort = true;  // the user types Ctrl-C while the block is on its way
    dev.WriteByte(ACK);
    after = dev.ReadUntilQuiet(300);
  });
  XModemLoad(f.ui);
  device.join();
  EXPECT_EQ(first.size(), 132u);
  EXPECT_EQ(after, std::string(2, CAN));
  // 401 bytes are padded to 512, and only the first count appears. There is no "load failed",
  // because a stop by the user is not reported as a failure.
  EXPECT_EQ(f.ui.shown, "  512 \r  wait...\r");
}

TEST(XModemLoad, UnreadableFileShowsTheMessageAndSendsNothing) {
  TempDir dir;
  TerminalWire wire;
  RecordingUi ui;
  // The fixture is not used here since it would create a readable file and choose it.
  ui.loadFile = dir.Path("");  // a directory: it opens but cannot be read
  std::string got;
  std::thread device([&] {
    ScriptedDevice dev(wire.pty.master);
    if (!dev.WaitFor(CAN, 3000)) return;
    dev.WriteByte(ACK);
    got = dev.ReadUntilQuiet(300);
  });
  XModemLoad(ui);
  device.join();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], "\r      Exception reading from file " + *ui.loadFile + "      \r");
  // The file is read before the command is sent, so the device has not been switched to receiving
  // and needs no CAN to get out of it.
  EXPECT_EQ(got, "");
}

TEST(XModemLoad, CancelledDialogSendsNothing) {
  TerminalWire wire;
  // loadFile is left without a value, which is how RecordingUi reports a cancelled dialog.
  RecordingUi ui;
  std::string got;
  std::thread device([&] {
    ScriptedDevice dev(wire.pty.master);
    if (!dev.WaitFor(CAN, 3000)) return;
    dev.WriteByte(ACK);
    got = dev.ReadUntilQuiet(300);
  });
  XModemLoad(ui);
  device.join();
  EXPECT_EQ(ui.loadDialogs, 1);
  EXPECT_EQ(got, "");
  EXPECT_TRUE(ui.messages.empty());
}

// ---------------------------------------------------------------- SAVE

struct SaveFixture {
  // Saved() and SavedExists() dereference saveFile, so a test that resets it to play a cancelled
  // dialog must not call them.
  TempDir dir;
  TerminalWire wire;
  RecordingUi ui;
  SaveFixture() { ui.saveFile = dir.Path("saved.bas"); }
  std::string Saved() const { return ReadFileBytes(*ui.saveFile); }
  bool SavedExists() const { return std::filesystem::exists(*ui.saveFile); }
};

// Everything the device receives after sending its last byte (an EOT is acknowledged
// once the line has been quiet for a second).
std::string Answers(ScriptedDevice& dev) { return dev.ReadUntilQuiet(1500); }

// A well-behaved device: after the first NAK it sends the blocks numbered from 1,
// reading one answer after each, then EOT.  Runs XModemSave against it and returns
// every byte the device received after the NAK.
std::string SaveFromDevice(SaveFixture& f, const std::vector<std::string>& blocks) {
  std::string answers;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    // SAVE begins with a NAK from the terminal. Writing a block earlier would send it before the
    // transfer listens for one.
    if (!dev.WaitFor(NAK, 3000)) return;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      // The cast lets the numbers wrap as the protocol does: a 256th block would be number 0.
      dev.Write(BlockOf(static_cast<std::uint8_t>(i + 1), blocks[i]));
      answers += dev.Read(1, 3000);
    }
    dev.WriteByte(EOT);
    answers += Answers(dev);
  });
  XModemSave(f.ui);
  device.join();
  return answers;
}

TEST(XModemSave, ProgramIsSavedWithoutNulsAndWithCrLf) {
  SaveFixture f;
  const std::string answers = SaveFromDevice(f, {std::string(128, 'a'), "10 END\r"});
  // One ACK for each of the two blocks and one for the EOT.
  EXPECT_EQ(answers, (std::string{ACK, ACK, ACK}));
  // The NUL padding of the second block is gone. A lone CR at the end does not count as a line
  // end, so CR LF is added after it and the file ends in CR CR LF.
  EXPECT_EQ(f.Saved(), std::string(128, 'a') + "10 END\r\r\n");
  // SAVE counts upwards in bytes received, since it cannot know the size of the program in
  // advance.
  EXPECT_EQ(f.ui.shown, "  128\r  256\r" + kBlank16 + "\r");
  EXPECT_EQ(f.ui.saveDialogs, 1);
}

TEST(XModemSave, ProgramEndingInCrLfGetsNoSecondOne) {
  SaveFixture f;
  SaveFromDevice(f, {"10 END\r\n"});
  // The counterpart of the test before: the text already ends in CR LF and is stored unchanged.
  EXPECT_EQ(f.Saved(), "10 END\r\n");
}

TEST(XModemSave, DamagedBlocksAreAskedForAgainAndStoredOnce) {
  SaveFixture f;
  std::string answers;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    if (!dev.WaitFor(NAK, 3000)) return;
    const std::string good1 = BlockOf(1, std::string(128, '1'));
    const std::string good2 = BlockOf(2, std::string(128, '2'));
    std::string badSum = good1;
    // 128 times '1' (49) is 6272, so the right checksum is 128 and the damaged one 129.
    badSum[131] = static_cast<char>(badSum[131] + 1);
    std::string badComplement = good1;
    badComplement[2] = 0;
    std::string badData = good2;
    // Byte 70 of the block is byte 67 of the data: '2' (0x32) becomes 0x22. The header stays
    // valid, so only the checksum can reveal it.
    badData[70] ^= 0x10;
    const struct {
      std::string bytes;
      int pauseMs;
    } script[] = {
        {badSum, 0}, {badComplement, 0}, {good1, 0},
        {good2.substr(0, 60), 200},  // the rest of the block never comes in time
        {badData, 0}, {good2, 0},
        {good2, 0},  // repeat: the device did not see our ACK
    };
    for (const auto& step : script) {
      // Reading one answer after each step keeps both sides in step, so the position of a byte in
      // `answers` tells which step it belongs to.
      dev.Write(step.bytes);
      if (step.pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
      answers += dev.Read(1, 3000);
    }
    dev.WriteByte(EOT);
    answers += Answers(dev);
  });
  XModemSave(f.ui);
  device.join();
  // In the order of the script: two damaged copies of block 1 and the good one, then the cut and
  // the damaged block 2 and the good one. The repeated block 2 gets an ACK but is not stored
  // again, and the last ACK is for the EOT.
  EXPECT_EQ(answers, (std::string{NAK, NAK, ACK, NAK, NAK, ACK, ACK, ACK}));
  EXPECT_EQ(f.Saved(), std::string(128, '1') + std::string(128, '2') + "\r\n");
}

TEST(XModemSave, TenBadBlocksInARowGiveUpAndSaveNothing) {
  SaveFixture f;
  std::string answers;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    if (!dev.WaitFor(NAK, 3000)) return;
    // A good block comes first, so the test also shows that data already received is thrown away
    // when the transfer fails later.
    dev.Write(BlockOf(1, "fine"));
    answers += dev.Read(1, 3000);
    std::string bad = BlockOf(2, "broken");
    // XOR with a value other than zero changes the byte whatever the checksum is.
    bad[131] = static_cast<char>(bad[131] ^ 0x55);
    for (int i = 0; i < XModemMaxTries; ++i) {
      dev.Write(bad);
      answers += dev.Read(1, 3000);
    }
    answers += Answers(dev);
  });
  XModemSave(f.ui);
  device.join();
  // The last bad block is answered with CAN CAN in place of a NAK, hence one NAK fewer than tries.
  // The loop reads the first CAN and Answers the second.
  EXPECT_EQ(answers, std::string(1, ACK) + std::string(XModemMaxTries - 1, NAK) + CAN + CAN);
  EXPECT_EQ(f.ui.saveDialogs, 0);
  EXPECT_FALSE(f.SavedExists());
  EXPECT_EQ(f.ui.shown, "  128\r" + kBlank16 + "\r  save failed\r");
}

TEST(XModemSave, BlockOutOfSequenceGivesUp) {
  SaveFixture f;
  std::string answers;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    if (!dev.WaitFor(NAK, 3000)) return;
    dev.Write(BlockOf(1, "one"));
    answers += dev.Read(1, 3000);
    // The block is intact, but 3 is neither the expected 2 nor a repeat of 1. Asking again could
    // not bring back the missing block, so there is no NAK before the CANs.
    dev.Write(BlockOf(3, "three"));
    answers += Answers(dev);
  });
  XModemSave(f.ui);
  device.join();
  EXPECT_EQ(answers, (std::string{ACK, CAN, CAN}));
  EXPECT_EQ(f.ui.saveDialogs, 0);
  EXPECT_NE(f.ui.shown.find("save failed"), std::string::npos);
}

TEST(XModemSave, SilenceAfterABlockAsksAgainInsteadOfLosingTheTransfer) {
  SaveFixture f;
  std::string answers;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    if (!dev.WaitFor(NAK, 3000)) return;
    const std::string b1 = BlockOf(1, "lost ack");
    dev.Write(b1);
    dev.Read(1, 3000);  // this ACK "gets lost": the device waits for an answer
    // The limit leaves room for the terminal's own timeout, after which it sends the NAK by
    // itself.
    answers += dev.Read(1, 4000);
    dev.Write(b1);      // sends the block again
    answers += dev.Read(1, 3000);
    dev.WriteByte(EOT);
    answers += Answers(dev);
  });
  XModemSave(f.ui);
  device.join();
  // The NAK breaks the silence. Block 1 was stored the first time, so its second copy is only
  // acknowledged, and the final ACK belongs to the EOT.
  EXPECT_EQ(answers, (std::string{NAK, ACK, ACK}));
  EXPECT_EQ(f.Saved(), std::string("lost ack\r\n"));
}

// Bytes where a block should start (stray text, a repeated NAK) are let pass until
// the line is quiet; then the block is asked for again.  Nothing of them is kept.
TEST(XModemSave, StrayBytesBetweenBlocksAreLetPassAndTheBlockAskedForAgain) {
  SaveFixture f;
  std::string answers;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    if (!dev.WaitFor(NAK, 3000)) return;
    dev.Write("XMODEM SEND\r\n");
    dev.Write(std::string(3, NAK));
    // The text and the three NAKs together bring a single NAK, because the terminal waits for the
    // line to go quiet before it asks.
    answers += dev.Read(1, 3000);
    dev.Write(BlockOf(1, "10 A=1\r\n"));
    answers += dev.Read(1, 3000);
    dev.Write("junk");
    // An EOT that comes straight after stray bytes is passed over with them and answered by a NAK.
    // Only the EOT sent alone afterwards ends the transfer.
    dev.WriteByte(EOT);
    answers += dev.Read(1, 3000);
    dev.WriteByte(EOT);
    answers += Answers(dev);
  });
  XModemSave(f.ui);
  device.join();
  EXPECT_EQ(answers, (std::string{NAK, ACK, NAK, ACK}));
  EXPECT_EQ(f.Saved(), "10 A=1\r\n");
}

TEST(XModemSave, CtrlCStopsADeviceThatNeverSendsABlock) {
  SaveFixture f;
  bool sawCan = false;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    if (!dev.WaitFor(NAK, 3000)) return;
    // Stray bytes for as long as it takes; Ctrl-C after a while.
    for (int i = 0; i < 1000 && !sawCan; ++i) {
      dev.Write("?");
      if (i == 30) f.ui.abort = true;
      std::uint8_t b = 0;
      if (dev.ReadByte(b, 10) && b == CAN) sawCan = true;
    }
  });
  XModemSave(f.ui);
  device.join();
  EXPECT_TRUE(sawCan);
  EXPECT_EQ(f.ui.shown, kBlank16 + "\r");
  EXPECT_EQ(f.ui.saveDialogs, 0);
}

TEST(XModemSave, CtrlCDuringABlockAnswersCanAndSavesNothing) {
  SaveFixture f;
  std::string answers;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    if (!dev.WaitFor(NAK, 3000)) return;
    dev.Write(BlockOf(1, "first"));
    answers += dev.Read(1, 3000);
    // The ACK of block 1 has been read by now, so the key can only affect what comes after it. It
    // is set before block 2 is written, so that this block cannot be acknowledged.
    f.ui.abort = true;
    dev.Write(BlockOf(2, "second"));
    answers += Answers(dev);
  });
  XModemSave(f.ui);
  device.join();
  EXPECT_EQ(answers, (std::string{ACK, CAN, CAN}));
  EXPECT_EQ(f.ui.shown, "  128\r" + kBlank16 + "\r");
  EXPECT_EQ(f.ui.saveDialogs, 0);
}

TEST(XModemSave, DeviceThatNeverStartsEndsSilently) {
  SaveFixture f;
  std::string got;
  std::thread device([&] { got = ScriptedDevice(f.wire.pty.master).ReadUntilQuiet(3500); });
  XModemSave(f.ui);
  device.join();
  // The opening NAK is sent once and not repeated; the window of 3500 ms would show a second one
  // sent after three seconds.
  EXPECT_EQ(got, std::string(1, NAK));
  EXPECT_EQ(f.ui.shown, "");
  EXPECT_EQ(f.ui.saveDialogs, 0);
}

TEST(XModemSave, FileThatCannotBeWrittenShowsTheMessage) {
  SaveFixture f;
  // The parent directory does not exist, so the transfer itself succeeds and only the writing
  // fails.
  f.ui.saveFile = f.dir.Path("no-such-dir/saved.bas");
  SaveFromDevice(f, {"x"});
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0], "\r      Exception writing to file " + *f.ui.saveFile + "      \r");
}

TEST(XModemSave, CancelledDialogAfterEotKeepsNothing) {
  SaveFixture f;
  f.ui.saveFile.reset();
  const std::string answers = SaveFromDevice(f, {"x"});
  // The device gets its ACK for the EOT although the user then declines to save: for the device
  // the transfer is complete.
  EXPECT_EQ(answers, (std::string{ACK, ACK}));
  EXPECT_EQ(f.ui.saveDialogs, 1);
  EXPECT_TRUE(f.ui.messages.empty());
}

// ---------------------------------------------------------------- lost connection

// The device goes away in the middle of a transfer (the far end of the pty closes; the
// serial thread sees the hang-up and ends the connection).
void Unplug(TerminalWire& wire) {
  ::close(wire.pty.master);
  // The system may give the freed number to the next descriptor opened, such as the pty of the
  // next connection, so the wire must not hold on to it.
  wire.pty.master = -1;
}

// Nothing of the ended transfer may go out on the next connection.
std::string WhatANewConnectionReceives() {
  testing::PtyPair next;
  // The serial thread of the caller's TerminalWire does the work on this port, so the helper must
  // be called while that wire is still alive.
  OpenPort(::ttyname(next.slave), 115200, 8, 0, 1);
  EXPECT_EQ(Connected.load(), 2);
  const std::string got = ScriptedDevice(next.master).ReadUntilQuiet(500);
  ClosePort();
  return got;
}

// The steady clock is not moved by changes to the system time, which could otherwise distort the
// measured duration.
double SecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST(XModemLostConnection, SaveEndsAtOnceWithItsFailureLine) {
  TempDir dir;
  TerminalWire wire(testing::WireThread::SerialThread);
  // Checked before the device thread exists: a failed ASSERT returns from the test, and destroying
  // a thread that was not joined would end the whole program.
  ASSERT_TRUE(wire.Online());
  RecordingUi ui;
  ui.saveFile = dir.Path("saved.bas");
  std::thread device([&] {
    ScriptedDevice dev(wire.pty.master);
    if (!dev.WaitFor(NAK, 3000)) return;
    dev.Write(BlockOf(1, "first"));
    // Waits for the ACK, so the connection is lost between two blocks and the count of 128 is
    // already on the screen.
    dev.Read(1, 3000);
    Unplug(wire);
  });
  const auto t0 = std::chrono::steady_clock::now();
  XModemSave(ui);
  const double took = SecondsSince(t0);
  device.join();
  EXPECT_LT(took, 10.0);  // not ten tries of three seconds
  EXPECT_EQ(ui.shown, "  128\r" + kBlank16 + "\r  save failed\r");
  EXPECT_EQ(ui.saveDialogs, 0);
  EXPECT_FALSE(std::filesystem::exists(*ui.saveFile));
  EXPECT_EQ(WhatANewConnectionReceives(), "");
}

TEST(XModemLostConnection, LoadEndsAtOnceWithItsFailureLine) {
  TempDir dir;
  TerminalWire wire(testing::WireThread::SerialThread);
  ASSERT_TRUE(wire.Online());
  RecordingUi ui;
  WriteFileBytes(dir.Path("prog.bas"), std::string(500, 'L'));
  ui.loadFile = dir.Path("prog.bas");
  std::thread device([&] {
    ScriptedDevice dev(wire.pty.master);
    std::string command;
    if (!DeviceStartsReceiving(dev, command)) return;
    dev.Read(132, 3000);
    dev.WriteByte(ACK);
    // Block 2 is read but not answered, so the sender is waiting for an ACK when the line goes
    // away.
    dev.Read(132, 3000);
    Unplug(wire);
  });
  const auto t0 = std::chrono::steady_clock::now();
  XModemLoad(ui);
  const double took = SecondsSince(t0);
  device.join();
  EXPECT_LT(took, 10.0);
  EXPECT_EQ(ui.shown, "  512 \r  384 \r  wait...\r  load failed\r");
  // Neither a repeat of block 2 nor the CANs of the failed transfer may be left in the queue for
  // the next device.
  EXPECT_EQ(WhatANewConnectionReceives(), "");
}

// ---------------------------------------------------------------- the program's end

// Asked to end between the announcement and the start: neither transfer runs, and the
// device is told with CAN CAN.
TEST(XModemStopRequest, BeforeTheStartCancelsWithoutADialog) {
  for (const bool load : {true, false}) {
    // A new wire for each pass: its destructor clears AppStopRequested, so the flag is set again
    // below for the second direction.
    TerminalWire wire;
    RecordingUi ui;
    ui.loadFile = "/dev/null";
    AppStopRequested = true;
    bool start = true, loadActive = load, saveActive = !load;
    std::string got;
    std::thread device([&] { got = ScriptedDevice(wire.pty.master).ReadUntilQuiet(1000); });
    RunXModemTransfer(start, loadActive, saveActive, ui);
    device.join();
    EXPECT_EQ(got, std::string(2, CAN)) << load;
    EXPECT_FALSE(loadActive || saveActive || start);
    EXPECT_EQ(ui.loadDialogs + ui.saveDialogs, 0);
  }
}

TEST(XModemStopRequest, DuringTheWaitForTheAckOfTheCan) {
  LoadFixture f("A");
  std::string got;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    if (!dev.WaitFor(CAN, 3000)) return;
    // The stop falls into the wait for the ACK, and the ACK comes one second after the CAN, early
    // enough that it would have been accepted without the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    AppStopRequested = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    dev.WriteByte(ACK);  // too late: the transfer is over
    got = dev.ReadUntilQuiet(500);
  });
  XModemLoad(f.ui);
  device.join();
  // WaitFor has taken the opening CAN, so these are the two that cancel. No command follows them,
  // which shows that the late ACK did not revive the transfer.
  EXPECT_EQ(got, std::string(2, CAN));
  EXPECT_EQ(f.ui.loadDialogs, 0);
}

TEST(XModemStopRequest, DuringALoadSendsCanCan) {
  LoadFixture f(std::string(400, 'S'));
  std::string got;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    std::string command;
    if (!DeviceStartsReceiving(dev, command)) return;
    dev.Read(132, 3000);
    // Set before the ACK so that the sender sees the request before it can go on to block 2 of the
    // four.
    AppStopRequested = true;
    dev.WriteByte(ACK);
    got = dev.ReadUntilQuiet(500);
  });
  XModemLoad(f.ui);
  device.join();
  EXPECT_EQ(got, std::string(2, CAN));
}

TEST(XModemStopRequest, DuringASaveShowsNoDialogAndWritesNothing) {
  SaveFixture f;
  std::string answers;
  std::thread device([&] {
    ScriptedDevice dev(f.wire.pty.master);
    if (!dev.WaitFor(NAK, 3000)) return;
    dev.Write(BlockOf(1, "first"));
    answers += dev.Read(1, 3000);
    AppStopRequested = true;
    dev.Write(BlockOf(2, "second"));
    // Block and EOT would complete the transfer if the request were ignored, and the dialog would
    // open. Instead both are left without an ACK.
    dev.WriteByte(EOT);
    answers += dev.ReadUntilQuiet(1500);
  });
  XModemSave(f.ui);
  device.join();
  EXPECT_EQ(answers, (std::string{ACK, CAN, CAN}));
  EXPECT_EQ(f.ui.saveDialogs, 0);
  EXPECT_FALSE(f.SavedExists());
}

// ---------------------------------------------------------------- start

TEST(XModemStart, FlagsAreClearedAndOnlyTheRequestedDirectionRuns) {
  TerminalWire wire;
  RecordingUi ui;
  ui.abort = true;  // a Ctrl-C typed before the transfer must not stop it
  bool start = true, load = false, save = true;
  std::string got;
  std::thread device([&] { got = ScriptedDevice(wire.pty.master).ReadUntilQuiet(3500); });
  RunXModemTransfer(start, load, save, ui);
  device.join();
  EXPECT_FALSE(start);
  EXPECT_FALSE(load);
  EXPECT_FALSE(save);
  EXPECT_FALSE(ui.abort);
  // The first byte tells the directions apart, since LOAD would have opened with CAN.
  EXPECT_EQ(got, std::string(1, NAK));  // SAVE ran (and found no device); LOAD did not
}

}  // namespace
}  // namespace quillet
