// The XModem state machines on their own, with a clock the test moves.
#include <gtest/gtest.h>

#include <string>

#include "XModem.h"
#include "XModemFrames.h"
#include "XModemReceiver.h"
#include "XModemSender.h"

namespace quillet {
namespace {

// Drives the XModem receiver and sender without a port or threads, by feeding bytes and moving a
// clock by hand. Rx and Tx each pair a machine with its current time, and their Feed and Advance
// return the output produced since it was last taken, so each expectation covers one step of the
// dialogue. The last test covers what is kept of the received data once padding is removed.
constexpr char SOH = 1, STX = 2, EOT = 4, ACK = 6, NAK = 21, CAN = 24;

// Builds a complete block numbered n whose data is size copies of fill, with a CRC if crc is set
// and a checksum otherwise. Tests cut or damage the result to imitate line errors.
std::string Frame(std::uint8_t n, char fill, std::size_t size, bool crc) {
  const std::string data(size, fill);
  return BuildFrame(n, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), size), crc);
}

// A receiver and its clock: bytes arrive at the current time, Advance moves the clock
// in small steps (ticking on each, as the transfer loop does).
struct Rx {
  XModemReceiver rx;
  Stamp now = 1000;
  // Starts at once, so the first request is already waiting in the output before any byte is fed.
  explicit Rx(XModemReceiverOptions o = {}) : rx(o) { rx.Start(now); }
  std::string Feed(std::string_view bytes) {
    // The whole string arrives at one instant, so quiet time is counted from its last byte by a
    // later Advance.
    for (char c : bytes) rx.Feed(static_cast<std::uint8_t>(c), now);
    rx.Tick(now);
    return rx.TakeOutput();
  }
  std::string Advance(std::int64_t ms) {
    // Ticks every 10 ms; a time that is not a multiple of 10 is rounded up, so 15 moves the clock
    // by 20.
    for (std::int64_t i = 0; i < ms; i += 10) {
      now += 10;
      rx.Tick(now);
    }
    return rx.TakeOutput();
  }
};

// 0x04 is both the EOT code and the number of block 4, so the receiver must not end the transfer
// on seeing it first. What follows decides: more bytes mean a damaged block, silence means a real
// EOT.
TEST(XModemReceiverMachine, ZeroFourFollowedByMoreBytesIsABlockWithoutItsSoh) {
  Rx r;
  EXPECT_EQ(r.rx.TakeOutput(), std::string(1, NAK));
  EXPECT_EQ(r.Feed(Frame(1, 'a', 128, false)), std::string(1, ACK));
  EXPECT_EQ(r.Feed(Frame(2, 'b', 128, false)), std::string(1, ACK));
  EXPECT_EQ(r.Feed(Frame(3, 'c', 128, false)), std::string(1, ACK));
  // Block 4 arrives without its SOH: it begins with 0x04.
  EXPECT_EQ(r.Feed(Frame(4, 'd', 128, false).substr(1)), "");
  EXPECT_EQ(r.Advance(400), "");                  // the line must be quiet first
  EXPECT_EQ(r.Advance(200), std::string(1, NAK)); // then the block is asked for again
  EXPECT_EQ(r.Feed(Frame(4, 'd', 128, false)), std::string(1, ACK));
  EXPECT_EQ(r.Feed(std::string(1, EOT)), "");
  EXPECT_EQ(r.Advance(900), "");
  // A lone EOT is acknowledged between 900 and 1100 ms of quiet, later than the NAK for a broken
  // block, which came within 600.
  EXPECT_EQ(r.Advance(200), std::string(1, ACK));
  EXPECT_EQ(r.rx.State(), XModemReceiver::Status::Received);
  EXPECT_EQ(r.rx.Data(), std::string(128, 'a') + std::string(128, 'b') + std::string(128, 'c') + std::string(128, 'd'));
}

TEST(XModemReceiverMachine, EotRepeatedAfterANakIsAccepted) {
  Rx r;
  r.rx.TakeOutput();
  EXPECT_EQ(r.Feed(Frame(1, 'a', 128, false)), std::string(1, ACK));
  // Two 0x04 in quick succession: not an EOT yet; asked again, the lone one is.
  EXPECT_EQ(r.Feed(std::string(2, EOT)), "");
  EXPECT_EQ(r.Advance(600), std::string(1, NAK));
  EXPECT_EQ(r.Feed(std::string(1, EOT)), "");
  EXPECT_EQ(r.Advance(1100), std::string(1, ACK));
  EXPECT_EQ(r.rx.State(), XModemReceiver::Status::Received);
  EXPECT_EQ(r.rx.Data(), std::string(128, 'a'));
}

TEST(XModemReceiverMachine, CrcIsAskedForThreeTimesThenNakAndFinallyGivesUp) {
  // With silentWhenNoSender off, a missing sender ends in Failed and two CANs, not in a quiet
  // NoSender.
  Rx r({.askForCrc = true, .silentWhenNoSender = false});
  std::string requests = r.rx.TakeOutput();
  requests += r.Advance(40000);
  EXPECT_EQ(requests, std::string(3, 'C') + std::string(XModemMaxTries - 3, NAK) + CAN + CAN);
  EXPECT_EQ(r.rx.State(), XModemReceiver::Status::Failed);
}

TEST(XModemReceiverMachine, SenderThatIgnoresTheCrcRequestIsReceivedWithChecksums) {
  Rx r({.askForCrc = true, .silentWhenNoSender = false});
  // The operands of + may be evaluated in either order; whichever runs first takes the output
  // waiting then, and the joined string is the same.
  EXPECT_EQ(r.rx.TakeOutput() + r.Advance(3100), std::string(3, 'C') + NAK);
  // The first block may carry either check: a checksum one is taken once no CRC byte
  // follows it.
  EXPECT_EQ(r.Feed(Frame(1, 'x', 128, false)), "");
  EXPECT_EQ(r.Advance(400), std::string(1, ACK));
  // Acknowledged without a wait: the first block has settled that checksums are in use.
  EXPECT_EQ(r.Feed(Frame(2, 'y', 128, false)), std::string(1, ACK));
  EXPECT_EQ(r.rx.Data(), std::string(128, 'x') + std::string(128, 'y'));
}

// A sender that saw one of the "C"s late answers our NAK with CRC blocks.
TEST(XModemReceiverMachine, LateCrcAnswerAfterTheNakIsTaken) {
  Rx r({.askForCrc = true, .silentWhenNoSender = false});
  EXPECT_EQ(r.rx.TakeOutput() + r.Advance(3100), std::string(3, 'C') + NAK);
  EXPECT_EQ(r.Feed(Frame(1, 'c', 128, true)), std::string(1, ACK));
  // The block size may change in mid-transfer, from 128 to 1024 bytes here and the other way round
  // in the next test.
  EXPECT_EQ(r.Feed(Frame(2, 'd', 1024, true)), std::string(1, ACK));
  EXPECT_EQ(r.rx.Data(), std::string(128, 'c') + std::string(1024, 'd'));
}

TEST(XModemReceiverMachine, CrcAnd1KBlocksAreAccepted) {
  Rx r({.askForCrc = true, .silentWhenNoSender = false});
  EXPECT_EQ(r.rx.TakeOutput(), "C");
  EXPECT_EQ(r.Feed(Frame(1, 'k', 1024, true)), std::string(1, ACK));
  EXPECT_EQ(r.Feed(Frame(2, 's', 128, true)), std::string(1, ACK));
  std::string bad = Frame(3, 'z', 1024, true);
  // Byte 500 lies in the data, past the three header bytes, so the length stays right and the
  // check fails.
  bad[500] ^= 0x01;
  EXPECT_EQ(r.Feed(bad), "");
  EXPECT_EQ(r.Advance(600), std::string(1, NAK));
  EXPECT_EQ(r.rx.Data(), std::string(1024, 'k') + std::string(128, 's'));
  // Still 128: the rejected 1K block changed neither the data nor the last block size.
  EXPECT_EQ(r.rx.LastBlockSize(), 128u);
  EXPECT_EQ(r.Feed(std::string(1, STX)), "");  // a block that never finishes
  EXPECT_EQ(r.Advance(1100), std::string(1, NAK));
}

TEST(XModemReceiverMachine, SenderCancellingWithTwoCansFails) {
  Rx r;
  r.rx.TakeOutput();
  r.Feed(Frame(1, 'a', 128, false));
  EXPECT_EQ(r.Feed(std::string(2, CAN)), "");
  EXPECT_EQ(r.rx.State(), XModemReceiver::Status::Failed);
}

TEST(XModemReceiverMachine, AnnouncedTransferWithoutSenderEndsSilently) {
  Rx r;
  EXPECT_EQ(r.rx.TakeOutput(), std::string(1, NAK));
  EXPECT_EQ(r.Advance(3100), "");
  EXPECT_EQ(r.rx.State(), XModemReceiver::Status::NoSender);
}

// A sender and its clock.
struct Tx {
  XModemSender tx;
  Stamp now = 1000;
  // Start begins the wait for the receiver's request; nothing is sent until one is fed.
  explicit Tx(std::string data, XModemSenderOptions o = {}) : tx(std::move(data), o) { tx.Start(now); }
  std::string Feed(char b) {
    tx.Feed(static_cast<std::uint8_t>(b), now);
    tx.Tick(now);
    return tx.TakeOutput();
  }
  std::string Advance(std::int64_t ms) {
    for (std::int64_t i = 0; i < ms; i += 10) {
      now += 10;
      tx.Tick(now);
    }
    return tx.TakeOutput();
  }
};

TEST(XModemSenderMachine, SilenceCountsAsANakAndTheTenthGivesUpWithCanCan) {
  Tx t(std::string(128, 'q'));
  const std::string block = Frame(1, 'q', 128, false);
  EXPECT_EQ(t.Feed(NAK), block);
  std::string resent;
  // The NAK caused the first sending, so XModemMaxTries - 1 silences bring the total to
  // XModemMaxTries. One more silence cancels.
  for (int i = 1; i < XModemMaxTries; ++i) resent += t.Advance(3010);
  std::string expected;
  for (int i = 1; i < XModemMaxTries; ++i) expected += block;
  EXPECT_EQ(resent, expected);
  EXPECT_EQ(t.Advance(3010), std::string(2, CAN));
  EXPECT_EQ(t.tx.State(), XModemSender::Status::Failed);
}

TEST(XModemSenderMachine, CStartsCrcBlocksAndTheEotWaitsForItsAck) {
  // 256 bytes fill exactly two blocks, so the second ACK is answered with EOT and no block of
  // padding follows.
  Tx t(std::string(256, 'r'));
  EXPECT_EQ(t.Feed('C'), Frame(1, 'r', 128, true));
  EXPECT_TRUE(t.tx.Crc());
  EXPECT_EQ(t.Feed(ACK), Frame(2, 'r', 128, true));
  EXPECT_EQ(t.Feed(ACK), std::string(1, EOT));
  // An unanswered EOT is repeated like a block; the state becomes Sent once its ACK arrives.
  EXPECT_EQ(t.Advance(3010), std::string(1, EOT));
  EXPECT_EQ(t.Feed(ACK), "");
  EXPECT_EQ(t.tx.State(), XModemSender::Status::Sent);
}

TEST(XModemSenderMachine, CIsIgnoredWhenOnlyNakMayStart) {
  Tx t(std::string(128, 's'), {.startTimeoutMs = 3000, .acceptCrc = false});
  EXPECT_EQ(t.Feed('C'), "");
  EXPECT_EQ(t.Feed(NAK), Frame(1, 's', 128, false));
}

TEST(XModemSenderMachine, NoRequestInTimeSendsNothing) {
  Tx t(std::string(128, 's'), {.startTimeoutMs = 60000});
  EXPECT_EQ(t.Advance(59990), "");
  EXPECT_FALSE(t.tx.Finished());
  // The clock now stands 60010 ms after the start, just past the limit. The sender stops without
  // sending CANs, since no receiver ever answered.
  EXPECT_EQ(t.Advance(20), "");
  EXPECT_EQ(t.tx.State(), XModemSender::Status::NoReceiver);
}

TEST(XModemSenderMachine, ReceiverCancellingWithTwoCansFails) {
  Tx t(std::string(128, 's'));
  t.Feed(NAK);
  t.Feed(CAN);
  // One CAN may be line noise, so it takes a second to end the transfer.
  EXPECT_FALSE(t.tx.Finished());
  t.Feed(CAN);
  EXPECT_EQ(t.tx.State(), XModemSender::Status::Failed);
  EXPECT_EQ(t.tx.TakeOutput(), "");
}

TEST(XModemFinish, TextAndBinary) {
  // Text loses trailing NULs, and SUBs if stripSub is set, then gets CR LF unless it already ends
  // in it: "10 END\r" plus NULs becomes "10 END\r\r\n". Binary data loses its trailing run of SUB
  // or NUL, but no more than lastBlock bytes: 256 SUBs with a last block of 128 leave 128. A final
  // 0x01 protects the SUBs before it.
  const struct {
    std::string data;
    bool binary, stripSub;
    std::size_t lastBlock;
    std::string kept;
  } cases[] = {
      {"10 END\r" + std::string(5, '\0'), false, false, 128, "10 END\r\r\n"},
      {"10 END\r\n" + std::string(5, '\x1a'), false, true, 128, "10 END\r\n"},
      {"10 END\r\n\x1a", false, false, 128, "10 END\r\n\x1a\r\n"},
      {std::string(130, 'b') + std::string(126, '\x1a'), true, false, 128, std::string(130, 'b')},
      {std::string(128, '\x1a') + std::string(128, '\x1a'), true, false, 128, std::string(128, '\x1a')},
      {std::string(100, 'b') + std::string(28, '\0'), true, false, 128, std::string(100, 'b')},
      {std::string(100, 'b') + "\x1a\x1a\x01", true, false, 128, std::string(100, 'b') + "\x1a\x1a\x01"},
  };
  for (const auto& c : cases) {
    // The binary rows make no use of stripSub, nor the text rows of lastBlock.
    const std::string got = c.binary ? FinishSavedBinary(c.data, c.lastBlock) : FinishSavedText(c.data, c.stripSub);
    EXPECT_EQ(got, c.kept) << c.data.size();
  }
}

}  // namespace
}  // namespace quillet
