// The telnet layer of RFC 2217 ports, byte by byte: what reaches the terminal, what is
// answered, what the server's notices say about the modem lines.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <random>
#include <vector>

#include "TelnetFilter.h"

using namespace quillet;
using Bytes = std::vector<std::uint8_t>;
using T = TelnetFilter;

namespace {

// A filter past its opening offers, as after connecting.
T Started() {
  T t;
  t.Start();
  t.TakeOutput(t.Output().size());
  return t;
}

Bytes Feed(T& t, std::vector<Bytes> chunks) {
  Bytes data;
  for (Bytes& c : chunks) {
    const std::size_t n = t.Receive(c.data(), c.size());
    data.insert(data.end(), c.begin(), c.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return data;
}

Bytes Output(T& t) {
  const auto out = t.Output();
  Bytes b(out.begin(), out.end());
  t.TakeOutput(b.size());
  return b;
}

TEST(TelnetFilter, OpeningOffers) {
  T t;
  t.Start();
  EXPECT_EQ(Output(t), (Bytes{T::IAC, T::WILL, T::Binary, T::IAC, T::DO, T::Binary, T::IAC, T::WILL, T::ComPort,
                              T::IAC, T::DO, T::SuppressGoAhead, T::IAC, T::WILL, T::SuppressGoAhead}));
}

TEST(TelnetFilter, ReceivedBytes) {
  struct Case {
    const char* name;
    std::vector<Bytes> chunks;
    Bytes data;    // what reaches the terminal
    Bytes answer;  // what the filter sends back
  };
  const std::uint8_t I = T::IAC;
  const Case cases[] = {
      {"plain", {{'a', 0, 13, 10, 0x7F}}, {'a', 0, 13, 10, 0x7F}, {}},
      {"doubled 0xFF", {{'a', I, I, 'b'}}, {'a', 0xFF, 'b'}, {}},
      {"doubled 0xFF split", {{'a', I}, {I, 'b'}}, {'a', 0xFF, 'b'}, {}},
      {"offers we asked for", {{I, T::WILL, T::SuppressGoAhead, I, T::DO, T::Binary, 'x'}}, {'x'}, {}},
      {"echo is welcome", {{I, T::WILL, T::Echo, I, T::WILL, T::Echo}}, {}, {I, T::DO, T::Echo}},
      {"unknown options refused", {{I, T::DO, 24, I, T::WILL, 31}}, {}, {I, T::WONT, 24, I, T::DONT, 31}},
      {"commands without options", {{'a', I, 241, 'b', I, 249, I, T::SE, 'c'}}, {'a', 'b', 'c'}, {}},
      {"subnegotiation left out", {{'a', I, T::SB, T::ComPort, 107, 0x30, I, T::SE, 'b'}}, {'a', 'b'}, {}},
      {"subnegotiation split", {{'a', I, T::SB}, {T::ComPort, 107}, {0x30, I}, {T::SE, 'b'}}, {'a', 'b'}, {}},
      {"cut-off subnegotiation", {{I, T::SB, T::ComPort, 107, I, T::WILL, T::Echo, 'z'}}, {'z'}, {I, T::DO, T::Echo}},
      {"overlong subnegotiation", {{I, T::SB, 99, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                    I, T::SE, 'k'}},
       {'k'}, {}},
      {"server stops binary", {{I, T::WONT, T::Binary, 13, 0, 'q'}}, {13, 'q'}, {I, T::DONT, T::Binary}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T t = Started();
    // The server takes up our offers first, as ser2net does.
    Bytes agree = {I, T::WILL, T::Binary, I, T::DO, T::Binary, I, T::DO, T::ComPort};
    Feed(t, {agree});
    EXPECT_TRUE(Output(t).empty());
    EXPECT_EQ(Feed(t, c.chunks), c.data);
    EXPECT_EQ(Output(t), c.answer);
  }
}

TEST(TelnetFilter, ModemLinesFromTheServersAnswers) {
  const std::uint8_t I = T::IAC;
  T t = Started();
  EXPECT_EQ(t.Lines().Known, 0);
  Feed(t, {{I, T::SB, T::ComPort, 107, 0x10, I, T::SE}});
  EXPECT_EQ(t.Lines().Known & (TIOCM_CTS | TIOCM_DSR), TIOCM_CTS | TIOCM_DSR);
  EXPECT_EQ(t.Lines().Bits, TIOCM_CTS);
  EXPECT_EQ(t.Lines().Known & (TIOCM_DTR | TIOCM_RTS), 0);
  // DTR on, RTS off, and an answer that is no state (a pty's answer to a question).
  Feed(t, {{I, T::SB, T::ComPort, 105, T::DtrOn, I, T::SE, I, T::SB, T::ComPort, 105, T::RtsOff, I, T::SE, I, T::SB,
            T::ComPort, 105, T::AskDtr, I, T::SE}});
  EXPECT_EQ(t.Lines().Bits, TIOCM_CTS | TIOCM_DTR);
  EXPECT_EQ(t.Lines().Known & (TIOCM_DTR | TIOCM_RTS), TIOCM_DTR | TIOCM_RTS);
  // A modem state of 0xFF comes doubled.
  Feed(t, {{I, T::SB, T::ComPort, 107, I, I, I, T::SE}});
  EXPECT_EQ(t.Lines().Bits, TIOCM_CTS | TIOCM_DTR | TIOCM_DSR | TIOCM_CD | TIOCM_RI);
}

TEST(TelnetFilter, ComPortRequestsWaitForTheServersAgreement) {
  const std::uint8_t I = T::IAC;
  T t = Started();
  t.RequestLineSettings(255, 7, 2, 2);  // a rate with 0xFF in it
  EXPECT_TRUE(Output(t).empty()) << "sent before the server agreed";
  Feed(t, {{I, T::DO, T::ComPort}});
  EXPECT_EQ(Output(t), (Bytes{I, T::SB, T::ComPort, 1, 0, 0, 0, I, I, I, T::SE,  // rate
                              I, T::SB, T::ComPort, 2, 7, I, T::SE,              // data bits
                              I, T::SB, T::ComPort, 3, 3, I, T::SE,              // even
                              I, T::SB, T::ComPort, 4, 2, I, T::SE,              // stop bits
                              I, T::SB, T::ComPort, 5, T::AskDtr, I, T::SE,      //
                              I, T::SB, T::ComPort, 5, T::AskRts, I, T::SE}));
  t.RequestControl(T::BreakOn);
  EXPECT_EQ(Output(t), (Bytes{I, T::SB, T::ComPort, 5, T::BreakOn, I, T::SE}));
}

TEST(TelnetFilter, DataForTheWireDoublesEveryFF) {
  const Bytes src = {0xFF, 1, 0xFF, 0xFF, 2};
  Bytes dst(2 * src.size());
  dst.resize(T::EscapeData(src.data(), src.size(), dst.data()));
  EXPECT_EQ(dst, (Bytes{0xFF, 0xFF, 1, 0xFF, 0xFF, 0xFF, 0xFF, 2}));
}

// Whatever a server sends, the filter keeps no more than it got, answers within its
// buffer, and gives the same result however the bytes were cut into reads.
TEST(TelnetFilter, HostileStreamsWhateverTheChunking) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    Bytes stream(1 + rng() % 3000);
    for (auto& b : stream) b = (rng() % 3 == 0) ? static_cast<std::uint8_t>(240 + rng() % 16) : static_cast<std::uint8_t>(rng());
    T whole = Started(), pieces = Started();
    Bytes a = stream;
    const std::size_t n = whole.Receive(a.data(), a.size());
    ASSERT_LE(n, stream.size());
    a.resize(n);
    std::vector<Bytes> chunks;
    for (std::size_t at = 0; at < stream.size();) {
      const std::size_t k = std::min<std::size_t>(1 + rng() % 40, stream.size() - at);
      chunks.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.begin() + static_cast<std::ptrdiff_t>(at + k));
      at += k;
    }
    EXPECT_EQ(Feed(pieces, chunks), a);
    EXPECT_LE(whole.Output().size(), T::OutputMax);
    EXPECT_EQ(Output(whole), Output(pieces));
  }
}

}  // namespace
