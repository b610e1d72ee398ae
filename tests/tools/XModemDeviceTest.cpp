// The board's side of XModem against a scripted peer.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "XModemDevice.h"

namespace quillet {
namespace {

using namespace xmodem;

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

void feed(Activity& a, std::string_view s, Ms now) {
  for (char c : s) a.feed(static_cast<std::uint8_t>(c), now);
}

TEST(XModemReceiver, AcksGoodBlocksNaksBadOnesAndIgnoresRepeats) {
  std::string out;
  std::optional<std::string> result;
  bool done = false;
  XModemReceiver rx([&](std::string_view s) { out += s; },
                    [&](std::optional<std::string> d, std::string_view) { result = std::move(d), done = true; });
  Ms now = 0;
  rx.start(now);
  EXPECT_EQ(out, bytes({NAK}));
  out.clear();
  feed(rx, "noise", now);  // text before the first block is not a block
  const std::string a(128, 'a'), b(128, 'b');
  feed(rx, block(1, a), now);
  EXPECT_EQ(out, bytes({ACK}));
  out.clear();

  std::string bad = block(2, b);
  bad[50] ^= 1;  // checksum no longer matches
  feed(rx, bad, now);
  EXPECT_EQ(out, "");  // the line must go quiet before the NAK
  now += XModemReceiver::kByteTimeout;
  rx.tick(now);
  EXPECT_EQ(out, bytes({NAK}));
  out.clear();

  std::string badNumber = block(2, b);
  badNumber[2] = 0;  // complement does not match the number
  feed(rx, badNumber, now);
  now += XModemReceiver::kByteTimeout;
  rx.tick(now);
  feed(rx, block(2, b), now);
  feed(rx, block(2, b), now);  // the ACK was lost: a repeat is acknowledged, not stored
  feed(rx, bytes({EOT}), now);
  EXPECT_EQ(out, bytes({NAK, ACK, ACK, ACK}));
  ASSERT_TRUE(done);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, a + b);
}

TEST(XModemReceiver, CancelsOnBlockOutOfSequence) {
  std::string out;
  std::string reason;
  XModemReceiver rx([&](std::string_view s) { out += s; },
                    [&](std::optional<std::string> d, std::string_view r) {
                      EXPECT_FALSE(d);
                      reason = r;
                    });
  rx.start(0);
  out.clear();
  feed(rx, block(1, std::string(128, 'x')), 0);
  feed(rx, block(3, std::string(128, 'y')), 0);
  EXPECT_EQ(out, bytes({ACK, CAN, CAN, CAN}));
  EXPECT_TRUE(rx.finished());
  EXPECT_FALSE(reason.empty());
}

TEST(XModemSender, SendsPaddedBlocksResendsOnNakAndNumbersModulo256) {
  std::string out;
  std::optional<bool> ok;
  // 256 full blocks and a bit: the 256th block carries number 0, the 257th number 1.
  std::string payload;
  for (int i = 0; i < 256 * 128 + 10; ++i) payload += static_cast<char>('A' + i % 26);
  XModemSender tx([&](std::string_view s) { out += s; }, payload, [&](bool r, std::string_view) { ok = r; });
  ASSERT_EQ(tx.blockCount(), 257u);
  Ms now = 0;
  tx.start(now);
  EXPECT_EQ(out, "");
  tx.feed('C', now);  // CRC request: this board only does checksums
  EXPECT_EQ(out, "");
  tx.feed(NAK, now);
  const std::string first = block(1, payload.substr(0, 128));
  EXPECT_EQ(out, first);
  out.clear();
  tx.feed(NAK, now);
  EXPECT_EQ(out, first);
  out.clear();
  now += XModemSender::kAckTimeout;  // no answer: sent again
  tx.tick(now);
  EXPECT_EQ(out, first);

  // Each ACK brings the next block; the first was checked above.
  std::string received;
  for (std::size_t i = 1; i < tx.blockCount(); ++i) {
    out.clear();
    tx.feed(ACK, now);
    ASSERT_EQ(out.size(), 132u) << "block " << i + 1;
    const auto number = static_cast<std::uint8_t>(out[1]);
    EXPECT_EQ(number, static_cast<std::uint8_t>((i + 1) % 256));
    EXPECT_EQ(static_cast<std::uint8_t>(out[2]), 255 - number);
    EXPECT_EQ(static_cast<std::uint8_t>(out[131]), checksum(out.substr(3, 128)));
    received += out.substr(3, 128);
  }
  out.clear();
  tx.feed(ACK, now);
  EXPECT_EQ(out, bytes({EOT}));
  EXPECT_FALSE(ok);
  tx.feed(ACK, now);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(*ok);
  const std::string expected = payload.substr(128) + std::string(128 - 10, '\0');
  EXPECT_EQ(received, expected);
}

TEST(XModemSender, StopsOnCancelAndWithoutReceiver) {
  std::optional<bool> ok;
  XModemSender tx([](std::string_view) {}, "10 A\r\n", [&](bool r, std::string_view) { ok = r; });
  tx.start(0);
  tx.feed(NAK, 0);
  tx.feed(CAN, 0);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(*ok);

  ok.reset();
  XModemSender idle([](std::string_view) {}, "10 A\r\n", [&](bool r, std::string_view) { ok = r; });
  idle.start(0);
  idle.tick(XModemSender::kStartTimeout - 1);
  EXPECT_FALSE(ok);
  idle.tick(XModemSender::kStartTimeout);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(*ok);
}

TEST(XModemDevice, PeerClosingTheLine) {
  // A receiver that leaves after all blocks and EOT counts as done: on a pty its last
  // ACK can be discarded when it resets the line on exit.
  std::optional<bool> ok;
  XModemSender tx([](std::string_view) {}, "10 A\r\n", [&](bool r, std::string_view) { ok = r; });
  tx.start(0);
  tx.feed(xmodem::NAK, 0);
  tx.lineClosed(0);  // gone while a block is unacknowledged: a failure
  ASSERT_TRUE(ok);
  EXPECT_FALSE(*ok);

  ok.reset();
  XModemSender tx2([](std::string_view) {}, "10 A\r\n", [&](bool r, std::string_view) { ok = r; });
  tx2.start(0);
  tx2.feed(xmodem::NAK, 0);
  tx2.feed(xmodem::ACK, 0);  // EOT goes out
  tx2.lineClosed(0);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(*ok);

  // Before data flows a close is no reason to stop receiving (the terminal may close
  // and reopen before it starts sending).
  XModemReceiver rx([](std::string_view) {}, [](std::optional<std::string>, std::string_view) {});
  rx.start(0);
  rx.lineClosed(0);
  EXPECT_FALSE(rx.finished());
  feed(rx, block(1, std::string(128, '\0')), 0);
  rx.lineClosed(0);
  EXPECT_TRUE(rx.finished());
}

}  // namespace
}  // namespace quillet
