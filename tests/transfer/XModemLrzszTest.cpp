// XModem LOAD and SAVE against an independent implementation: lrzsz's rx and sx run
// as the device, on a second pty, with a relay in between that can spoil the line.
// The terminal's side is the real one: OpenPort on a pty and the serial thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PrepareText.h"
#include "RawCapture.h"
#include "XModem.h"
#include "XModemTestSupport.h"

namespace quillet {
namespace {

using testing::Pipe;
using testing::PtyPair;
using testing::PtyProxy;
using testing::ReadFileBytes;
using testing::RecordingUi;
using testing::ScriptedDevice;
using testing::SpawnOnTty;
using testing::TempDir;
using testing::TerminalWire;
using testing::WaitChild;
using testing::WriteFileBytes;

constexpr std::uint8_t ACK = 6, CAN = 24;

bool HaveLrzsz() { return ::access("/usr/bin/rx", X_OK) == 0 && ::access("/usr/bin/sx", X_OK) == 0; }

// A program listing of a few blocks, with CR LF line ends as an editor would save it.
std::string Listing() {
  std::string s;
  for (int line = 10; line <= 400; line += 10) {
    s += std::to_string(line) + " PRINT \"LINE " + std::to_string(line) + "\"; TAB(5); X\r\n";
  }
  return s;
}

// Flips one bit of the byte with the given index in its direction.
PtyProxy::Filter Damage(std::size_t at) {
  return [at](std::size_t i, std::uint8_t& b) {
    if (i == at) b ^= 0x04;
    return true;
  };
}

// Drops the n-th ACK (1-based) of its direction.
PtyProxy::Filter DropAck(int n) {
  auto seen = std::make_shared<int>(0);
  return [n, seen](std::size_t, std::uint8_t& b) { return !(b == ACK && ++*seen == n); };
}

// Damages the n-th ACK (1-based) of its direction.
PtyProxy::Filter DamageAck(int n) {
  auto seen = std::make_shared<int>(0);
  return [n, seen](std::size_t, std::uint8_t& b) {
    if (b == ACK && ++*seen == n) b ^= 0x10;
    return true;
  };
}

// Drops the byte with the given index of its direction.
PtyProxy::Filter DropByte(std::size_t at) {
  return [at](std::size_t i, std::uint8_t&) { return i != at; };
}

// Replaces the byte with the given index by another value.
PtyProxy::Filter ReplaceByte(std::size_t at, std::uint8_t value) {
  return [at, value](std::size_t i, std::uint8_t& b) {
    if (i == at) b = value;
    return true;
  };
}

// Offset of the SOH of block n in a stream of checksum blocks sent once each.
constexpr std::size_t SohOf(int n) { return static_cast<std::size_t>(n - 1) * 132; }

// Offset of data byte k of block n in a stream of blocks sent once each from the start.
constexpr std::size_t InBlock(int n, int k) { return static_cast<std::size_t>(n - 1) * 132 + 3 + k; }

// LOAD into rx: the device's own start (answer the CAN, read the command) is scripted,
// then rx takes over the device's side of the line behind the relay.
std::string LoadIntoRx(PtyProxy::Filter toDevice, PtyProxy::Filter toTerminal, std::string& command) {
  TempDir dir;
  const std::string source = dir.Path("prog.bas");
  const std::string received = dir.Path("received.bas");
  WriteFileBytes(source, Listing());
  TerminalWire wire(testing::WireThread::SerialThread);
  EXPECT_TRUE(wire.Online());
  PtyPair device;
  RecordingUi ui;
  ui.loadFile = source;
  int rc = -2;
  std::thread deviceThread([&] {
    ScriptedDevice dev(wire.pty.master);
    if (!dev.WaitFor(CAN, 3000)) return;
    dev.WriteByte(ACK);
    command = dev.Read(15, 3000);
    // -U: rx may write to an absolute path.
    Pipe rxOut;
    const pid_t rx = SpawnOnTty(device.slave, {"rx", "-X", "-b", "-q", "-U", received}, rxOut.write);
    rxOut.CloseWriteEnd();
    PtyProxy relay(wire.pty.master, device.master, toDevice, toTerminal, rxOut.read);
    rc = WaitChild(rx, 30000);
  });
  XModemLoad(ui);
  deviceThread.join();
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ui.shown.find("failed"), std::string::npos) << ui.shown;
  return ReadFileBytes(received);
}

// SAVE from sx: sx sends the file as it is (a program file already padded with NULs).
// sx started with sxArgs, a SAVE in the given mode, and the relay between them.
std::string SaveFromSxWith(const std::string& file, std::vector<std::string> sxArgs, XModemMode mode,
                           PtyProxy::Filter toDevice, PtyProxy::Filter toTerminal) {
  TempDir dir;
  const std::string source = dir.Path("device.bas");
  WriteFileBytes(source, file);
  TerminalWire wire(testing::WireThread::SerialThread);
  EXPECT_TRUE(wire.Online());
  PtyPair device;
  RecordingUi ui;
  ui.saveFile = dir.Path("saved.bas");
  sxArgs.insert(sxArgs.begin(), "sx");
  sxArgs.push_back(source);
  const pid_t sx = SpawnOnTty(device.slave, sxArgs);
  int rc = -2;
  {
    PtyProxy relay(wire.pty.master, device.master, std::move(toDevice), std::move(toTerminal));
    XModemSave(ui, mode);
    rc = WaitChild(sx, 10000);
  }
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ui.saveDialogs, 1);
  EXPECT_TRUE(ui.messages.empty());
  return ReadFileBytes(*ui.saveFile);
}

std::string SaveFromSx(const std::string& file, PtyProxy::Filter toDevice, PtyProxy::Filter toTerminal) {
  return SaveFromSxWith(file, {"-X", "-b", "-q"}, {}, std::move(toDevice), std::move(toTerminal));
}

std::string PreparedListing() {
  std::string text = Listing();
  PrepareText(text, false, true);
  return text;
}

std::string PaddedProgram(std::string text) {
  if (text.size() % 128 != 0) text.append(128 - text.size() % 128, '\0');
  return text;
}

TEST(XModemWithLrzsz, LoadIntoRx) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  std::string command;
  const std::string got = LoadIntoRx(nullptr, nullptr, command);
  EXPECT_EQ(command, "XMODEM RECEIVE\r");
  ASSERT_GT(PreparedListing().size(), 3u * 128);
  EXPECT_EQ(got, PreparedListing());
}

// rx answers the damaged block with NAK; the block goes again.  (A lost ACK cannot be
// shown this way: rx waits six seconds before asking again, and the sender gives up
// after three.)
TEST(XModemWithLrzsz, LoadIntoRxThroughADamagedBlock) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  std::string command;
  const std::string got = LoadIntoRx(Damage(InBlock(2, 10)), nullptr, command);
  EXPECT_EQ(got, PreparedListing());
}

TEST(XModemWithLrzsz, SaveFromSx) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  std::string program = "10 REM SAVED\r20 GOTO 10\r";
  while (program.size() < 500) program += "30 PRINT \"PADDING THE PROGRAM OUT\"\r";
  EXPECT_EQ(SaveFromSx(PaddedProgram(program), nullptr, nullptr), program + "\r\n");
}

TEST(XModemWithLrzsz, SaveFromSxEndingInCrLf) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  const std::string program = Listing();
  EXPECT_EQ(SaveFromSx(PaddedProgram(program), nullptr, nullptr), program);
}

TEST(XModemWithLrzsz, SaveFromSxThroughADamagedBlockAndALostAck) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  const std::string program = Listing();
  // Terminal -> device: NAK, ACK (block 1), NAK (damaged block 2), ACK (block 2) lost.
  EXPECT_EQ(SaveFromSx(PaddedProgram(program), DropAck(2), Damage(InBlock(2, 40))), program);
}

// The raw capture holds every byte sx sent, the blocks the transfer read included.
TEST(XModemWithLrzsz, RawCaptureHoldsTheBytesTheTransferRead) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  TempDir dir;
  const std::string raw = dir.Path("board.raw");
  RawCaptureWriter capture;
  ASSERT_TRUE(capture.Start(raw));
  auto sent = std::make_shared<std::string>();
  const std::string program = Listing();
  EXPECT_EQ(SaveFromSx(PaddedProgram(program), nullptr,
                       [sent](std::size_t, std::uint8_t& b) {
                         sent->push_back(static_cast<char>(b));
                         return true;
                       }),
            program);
  RxDiscard();  // whatever came after the transfer's last read
  capture.Stop();
  const std::string got = ReadFileBytes(raw);
  EXPECT_GT(got.size(), 132u * 3);
  EXPECT_EQ(got.substr(0, 3), "\x01\x01\xfe") << "block 1 as it came";
  EXPECT_TRUE(got == *sent) << got.size() << " captured, " << sent->size() << " sent";
}

// A program of the given number of blocks, its lines numbered so that no two blocks
// are alike.
std::string LongListing(int blocks) {
  std::string s;
  for (int line = 1; s.size() < static_cast<std::size_t>(blocks - 1) * 128 + 1; ++line) {
    s += std::to_string(line) + " PRINT \"LINE " + std::to_string(line) + "\"\r\n";
  }
  return s;
}

// A lost SOH leaves the block starting with its number; for block 4 that is 0x04, the
// EOT code.  The save must still be exact (the block is asked for again).
TEST(XModemWithLrzsz, SaveFromSxWithTheSohOfBlock4Lost) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  const std::string program = LongListing(8);
  EXPECT_EQ(SaveFromSx(PaddedProgram(program), nullptr, DropByte(SohOf(4))), program);
}

// Block 251 carries the complement 0x04.
TEST(XModemWithLrzsz, SaveFromSxWithTheSohOfBlock251Lost) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  const std::string program = LongListing(252);
  ASSERT_GT(PaddedProgram(program).size(), 251u * 128);
  EXPECT_EQ(SaveFromSx(PaddedProgram(program), nullptr, DropByte(SohOf(251))), program);
}

TEST(XModemWithLrzsz, SaveFromSxWithARandomSohReplaced) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  const std::string program = LongListing(12);
  const int blocks = static_cast<int>(PaddedProgram(program).size() / 128);
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 random(seed);
    const int block = 1 + static_cast<int>(random() % blocks);
    const auto value = static_cast<std::uint8_t>(random() % 256);
    EXPECT_EQ(SaveFromSx(PaddedProgram(program), nullptr, ReplaceByte(SohOf(block), value)), program)
        << "seed " << seed << ": SOH of block " << block << " became " << int(value);
  }
}

// A lost or damaged ACK counts as a NAK: the block goes again and rx drops the repeat.
TEST(XModemWithLrzsz, LoadIntoRxThroughALostAck) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  std::string command;
  EXPECT_EQ(LoadIntoRx(nullptr, DropAck(2), command), PreparedListing());
}

TEST(XModemWithLrzsz, LoadIntoRxThroughADamagedAck) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  std::string command;
  EXPECT_EQ(LoadIntoRx(nullptr, DamageAck(3), command), PreparedListing());
}

// ---------------------------------------------------------------- started by hand

// Random bytes of every value; the last is neither NUL nor SUB (padding looks alike).
std::string BinaryFile(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(random() % 256);
  s.back() = 'z';
  return s;
}

// A SAVE started from the menu (it asks for CRC-16) against sx started with sxArgs.
std::string ManualSaveFromSx(const std::string& file, std::vector<std::string> sxArgs, bool binary,
                             PtyProxy::Filter toTerminal = nullptr) {
  return SaveFromSxWith(file, std::move(sxArgs), {.manual = true, .binary = binary}, nullptr, std::move(toTerminal));
}

// A LOAD started from the menu into rx started with rxArgs; returns what rx wrote.
std::string ManualLoadIntoRx(const std::string& file, std::vector<std::string> rxArgs, bool binary,
                             PtyProxy::Filter toDevice = nullptr) {
  TempDir dir;
  const std::string source = dir.Path("prog.bin");
  const std::string received = dir.Path("received.bin");
  WriteFileBytes(source, file);
  TerminalWire wire(testing::WireThread::SerialThread);
  EXPECT_TRUE(wire.Online());
  PtyPair device;
  RecordingUi ui;
  ui.loadFile = source;
  rxArgs.insert(rxArgs.begin(), "rx");
  for (const char* a : {"-q", "-U"}) rxArgs.push_back(a);
  rxArgs.push_back(received);
  Pipe rxOut;
  auto answers = std::make_shared<std::string>();  // what rx sent, for a failure message
  const PtyProxy::Filter record = [answers](std::size_t, std::uint8_t& b) {
    answers->push_back(static_cast<char>(b));
    return true;
  };
  PtyProxy relay(wire.pty.master, device.master, std::move(toDevice), record, rxOut.read);
  const pid_t rx = SpawnOnTty(device.slave, rxArgs, rxOut.write);
  rxOut.CloseWriteEnd();
  XModemLoad(ui, {.manual = true, .binary = binary});
  EXPECT_EQ(WaitChild(rx, 30000), 0);
  EXPECT_EQ(ui.shown.find("failed"), std::string::npos) << ui.shown << "\nrx sent: " << ::testing::PrintToString(*answers);
  return ReadFileBytes(received);
}

// sx pads with SUB; a text SAVE keeps the text with a final CR LF, a binary one the bytes.
TEST(XModemWithLrzsz, ManualSaveAsksForCrc) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  EXPECT_EQ(ManualSaveFromSx(Listing(), {"-b", "-q"}, false), Listing());
  EXPECT_EQ(ManualSaveFromSx("10 END", {"-b", "-q"}, false), "10 END\r\n");
  const std::string bytes = BinaryFile(3000, 7);
  EXPECT_EQ(ManualSaveFromSx(bytes, {"-b", "-q"}, true), bytes);
  EXPECT_EQ(ManualSaveFromSx(bytes, {"-b", "-q"}, true, Damage(InBlock(3, 60) + 2)), bytes);
}

TEST(XModemWithLrzsz, ManualSaveOf1KBlocks) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  const std::string program = LongListing(40);
  auto first = std::make_shared<int>(-1);
  const PtyProxy::Filter watchFirst = [first](std::size_t i, std::uint8_t& b) {
    if (i == 0) *first = b;
    return true;
  };
  EXPECT_EQ(ManualSaveFromSx(program, {"-k", "-b", "-q"}, false, watchFirst), program);
  EXPECT_EQ(*first, XModemSTX);
  const std::string bytes = BinaryFile(5000, 11);
  EXPECT_EQ(ManualSaveFromSx(bytes, {"-k", "-b", "-q"}, true), bytes);
  // A damaged 1K block is asked for again.
  EXPECT_EQ(ManualSaveFromSx(bytes, {"-k", "-b", "-q"}, true, Damage(1500)), bytes);
}

// rx asks with NAK (checksum blocks) or, with -c, with "C" (CRC-16 blocks).  rx keeps
// the padding of the last block: XModem carries no length.
TEST(XModemWithLrzsz, ManualLoadInChecksumAndCrcMode) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  const std::string program = LongListing(6);
  std::string prepared = program;
  PrepareText(prepared, false, true);
  const std::string bytes = BinaryFile(128 * 9, 5);
  const std::string odd = BinaryFile(1000, 6);
  for (const bool crc : {false, true}) {
    SCOPED_TRACE(crc ? "rx -c" : "rx");
    const std::vector<std::string> args = crc ? std::vector<std::string>{"-b", "-c"} : std::vector<std::string>{"-b"};
    EXPECT_EQ(ManualLoadIntoRx(program, args, false), prepared);
    EXPECT_EQ(ManualLoadIntoRx(bytes, args, true), bytes);
    const std::string got = ManualLoadIntoRx(odd, args, true);
    EXPECT_EQ(got, odd + std::string(1024 - 1000, '\x1a'));
  }
}

TEST(XModemWithLrzsz, ManualLoadThroughDamagedBlocks) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz not installed";
  const std::string bytes = BinaryFile(128 * 12, 9);
  EXPECT_EQ(ManualLoadIntoRx(bytes, {"-b", "-c"}, true, Damage(300)), bytes);
  EXPECT_EQ(ManualLoadIntoRx(bytes, {"-b"}, true, Damage(700)), bytes);
}

}  // namespace
}  // namespace quillet
