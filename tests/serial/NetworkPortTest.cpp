// Ports over the network against a real ser2net serving a local pseudo-terminal: the
// test plays the board on the pty's master.  Quillet connects out; only the test's own
// helpers listen, on the loopback interface.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <numeric>
#include <string>
#include <vector>

#include "ConnectionEnd.h"
#include "NetConnect.h"
#include "Notices.h"
#include "Port.h"
#include "PortName.h"
#include "PortRequests.h"
#include "Ser2netServer.h"
#include "SerialReset.h"

using namespace quillet;
using quillet::test::Contains;
using quillet::test::WaitUntil;
using Bytes = std::vector<std::uint8_t>;

namespace {

TEST(PortName, NetworkNamesAndDevicePaths) {
  struct Case {
    const char* name;
    bool network;
    PortKind kind;
    const char* host;
    const char* service;
  };
  const Case cases[] = {
      {"/dev/ttyUSB0", false, PortKind::Device, "", ""},
      {"rfc2217://lab-pc:3333", true, PortKind::Rfc2217, "lab-pc", "3333"},
      {"tcp://127.0.0.1:4000", true, PortKind::Tcp, "127.0.0.1", "4000"},
      {"rfc2217://[::1]:2217", true, PortKind::Rfc2217, "::1", "2217"},
      {"tcp://host", false, PortKind::Tcp, "", ""},
      {"tcp://:4000", false, PortKind::Tcp, "", ""},
      {"tcp://host:0", false, PortKind::Tcp, "", ""},
      {"tcp://host:65536", false, PortKind::Tcp, "", ""},
      {"tcp://host:12ab", false, PortKind::Tcp, "", ""},
      {"tcp://::1:4000", false, PortKind::Tcp, "", ""},
      {"rfc2217://[::1]4000", false, PortKind::Rfc2217, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkAddress a;
    EXPECT_EQ(ParseNetworkPort(c.name, a), c.network);
    EXPECT_EQ(PortKindOf(c.name), c.kind);
    if (c.network) {
      EXPECT_EQ(a.Kind, c.kind);
      EXPECT_EQ(a.Host, c.host);
      EXPECT_EQ(a.Service, c.service);
    }
  }
}

Bytes AllByteValues(int repeat) {
  Bytes v;
  for (int r = 0; r < repeat; ++r)
    for (int b = 0; b < 256; ++b) v.push_back(static_cast<std::uint8_t>(b));
  // Runs of 0xFF, as in XModem blocks and their checksums.
  v.insert(v.end(), 300, 0xFF);
  return v;
}

class NetworkPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveSer2net()) GTEST_SKIP() << "ser2net not installed";
    test::ResetSerialLink();
    StartSerialThread();
    server = std::make_unique<test::Ser2netServer>();
    ASSERT_TRUE(server->Ready()) << "ser2net did not start";
  }
  void TearDown() override {
    test::ResetSerialLink();
    SetConnectionEndHook(nullptr);
    server.reset();
  }

  void Open(const std::string& url, int baud = 115200, int dataBits = 8, int parity = 0, int stopBits = 1) {
    OpenPort(url, baud, dataBits, parity, stopBits);
    ASSERT_EQ(Connected.load(), 2) << "notice " << PendingNoticeCode();
  }

  static std::vector<std::uint8_t> Drain(std::size_t n, int limitMs = 5000) { return test::DrainRx(n, limitMs); }

  static void Queue(const Bytes& bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += 200) {
      const std::size_t n = std::min<std::size_t>(200, bytes.size() - at);
      ASSERT_TRUE(TxPut(std::span<const std::uint8_t>(bytes.data() + at, n)));
    }
  }

  // Both ways through the server, every byte value included.
  void ExpectBytesBothWays(test::PtyPair& board, speed_t configured) {
    const Bytes down = AllByteValues(4);
    // ser2net opens and configures the device once the client is there: bytes the board
    // sent before that could be flushed.
    termios tio{};
    ASSERT_TRUE(WaitUntil([&] { return tcgetattr(board.Master(), &tio) == 0 && cfgetospeed(&tio) == configured; }));
    SleepMs(50);
    ASSERT_TRUE(board.Send(down));
    const Bytes got = Drain(down.size());
    EXPECT_EQ(got.size(), down.size());
    EXPECT_TRUE(got == down) << "board to terminal";
    const Bytes up = AllByteValues(3);
    Queue(up);
    const Bytes sent = board.Receive(up.size(), 3000);
    EXPECT_EQ(sent.size(), up.size());
    EXPECT_TRUE(sent == up) << "terminal to board";
    EXPECT_EQ(Connected.load(), 2);
  }

  std::unique_ptr<test::Ser2netServer> server;
};

TEST_F(NetworkPortTest, RawTcpCarriesEveryByteBothWays) {
  Open(server->TcpUrl(), 115200);
  EXPECT_EQ(PortBaud.load(), 115200);
  EXPECT_EQ(GetPortPath(), server->TcpUrl());
  ExpectBytesBothWays(server->rawBoard, B9600);  // as ser2net's configuration says
  int bits = 0, known = 0;
  EXPECT_FALSE(QueryModemLines(bits, known)) << "raw TCP knows no modem lines";
}

TEST_F(NetworkPortTest, Rfc2217CarriesEveryByteBothWays) {
  Open(server->Rfc2217Url(), 115200);
  ExpectBytesBothWays(server->board, B115200);
}

// The rate and frame are set on the remote port.  A pty keeps CS8 without parity
// whatever it is told, so the rate, the stop bits and the odd-parity flag are what show.
TEST_F(NetworkPortTest, Rfc2217SetsRateAndFrameOnTheRemotePort) {
  struct Case {
    int baud, dataBits, parity, stopBits;
    speed_t speed;
  };
  const Case cases[] = {{9600, 8, 0, 1, B9600}, {19200, 7, 1, 2, B19200}, {57600, 8, 2, 2, B57600}, {115200, 8, 1, 1, B115200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    Open(server->Rfc2217Url(), c.baud, c.dataBits, c.parity, c.stopBits);
    EXPECT_EQ(PortBaud.load(), c.baud);
    EXPECT_EQ(SerialSettings.Frame, FrameString(c.dataBits, c.parity, c.stopBits));
    termios tio{};
    auto settled = [&] {
      if (tcgetattr(server->board.Master(), &tio) != 0) return false;
      return cfgetospeed(&tio) == c.speed && ((tio.c_cflag & CSTOPB) != 0) == (c.stopBits == 2) &&
             ((tio.c_cflag & PARODD) != 0) == (c.parity == 1);
    };
    EXPECT_TRUE(WaitUntil(settled, 3000)) << "speed " << cfgetospeed(&tio) << " cflag " << std::oct << tio.c_cflag;
    ClosePort();
  }
}

// A rate outside the local list is passed on as it is (the far end decides).
TEST_F(NetworkPortTest, AnyRateIsTakenAsGiven) {
  Open(server->Rfc2217Url(), 12345);
  EXPECT_EQ(PortBaud.load(), 12345);
  EXPECT_EQ(SerialSettings.Baud, 12345);
}

// Break, DTR and RTS go out as COM-PORT-OPTION requests and ser2net answers them; the
// modem-line field shows what the server reported and "---" for what it did not.
TEST_F(NetworkPortTest, Rfc2217ControlRequestsAndTheServersAnswers) {
  test::RecordingRelay relay(server->rfc2217Port);
  ASSERT_GT(relay.port, 0);
  Open(server->Rfc2217Url(relay.port));
  const Bytes modemStateNotice = {255, 250, 44, 107};
  ASSERT_TRUE(WaitUntil([&] { return Contains(relay.FromServer(), modemStateNotice); }));
  int bits = -1, known = 0;
  ASSERT_TRUE(WaitUntil([&] { return QueryModemLines(bits, known); }));
  EXPECT_EQ(known & (TIOCM_DTR | TIOCM_RTS), 0) << "a pty has no DTR or RTS to report";
  EXPECT_EQ(known & (TIOCM_CTS | TIOCM_DSR), TIOCM_CTS | TIOCM_DSR);
  EXPECT_EQ(bits & (TIOCM_CTS | TIOCM_DSR), 0);

  SendBreak();
  const Bytes breakOn = {255, 250, 44, 5, 5, 255, 240}, breakOff = {255, 250, 44, 5, 6, 255, 240};
  const Bytes breakAnswer = {255, 250, 44, 105, 5, 255, 240};
  EXPECT_TRUE(WaitUntil([&] { return Contains(relay.FromClient(), breakOn) && Contains(relay.FromClient(), breakOff); }));
  EXPECT_TRUE(WaitUntil([&] { return Contains(relay.FromServer(), breakAnswer); })) << "ser2net did not answer the break";

  SetModemBits(TIOCM_DTR, true);
  SetModemBits(TIOCM_RTS, false);
  EXPECT_TRUE(WaitUntil([&] {
    const Bytes sent = relay.FromClient();
    return Contains(sent, {255, 250, 44, 5, 8, 255, 240}) && Contains(sent, {255, 250, 44, 5, 12, 255, 240});
  }));
  // A server on a real line answers with the new states and notices line changes.
  relay.SendToClient({255, 250, 44, 105, 8, 255, 240, 255, 250, 44, 105, 12, 255, 240, 255, 250, 44, 107, 0x30, 255, 240});
  EXPECT_TRUE(WaitUntil([&] {
    return QueryModemLines(bits, known) && (known & ModemLinesShown) == ModemLinesShown &&
           (bits & ModemLinesShown) == (TIOCM_DTR | TIOCM_CTS | TIOCM_DSR);
  })) << "bits " << bits << " known " << known;
  // The data path is untouched by all this.
  SleepMs(100);
  ASSERT_TRUE(server->board.Send("still here"));
  const Bytes got = Drain(10);
  EXPECT_EQ(std::string(got.begin(), got.end()), "still here");
}

// The server going away is an unplug: notice 24 naming the port, the connection closed,
// its unsent bytes and paste gone; and no SIGPIPE from writing to the dead socket.
TEST_F(NetworkPortTest, DroppedConnectionIsAnUnplug) {
  int ends = 0;
  static int* endsSeen = nullptr;
  endsSeen = &ends;
  SetConnectionEndHook([] { ++*endsSeen; });
  const std::string url = server->Rfc2217Url();
  Open(url);
  std::string box;
  EXPECT_FALSE(DeviceWatchStep(box)) << "a network port has no device node to watch";
  EXPECT_EQ(Connected.load(), 2);
  server->Kill();
  for (int i = 0; i < 20; ++i) (void)TxPut(std::string_view("typed into a dead link "));
  ASSERT_TRUE(WaitUntil([] { return Connected.load() == 0; }, 5000));
  int code = 0;
  std::string text;
  std::array<int, 4> args{};
  ASSERT_TRUE(WaitUntil([] { return PendingNoticeCode() != 0; }));
  ASSERT_TRUE(TakeNotice(code, text, args));
  EXPECT_TRUE(code == 24 || code == 25) << code;
  EXPECT_EQ(text, url);
  EXPECT_TRUE(WaitUntil([&] {
    ServiceConnectionEnd();
    return ends == 1 && TxQueue.Empty();
  }));
}

TEST_F(NetworkPortTest, RefusedConnectGivesNotice21) {
  const std::string url = "tcp://127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
  OpenPort(url, 9600, 8, 0, 1);
  EXPECT_EQ(Connected.load(), 0);
  int code = 0;
  std::string text;
  std::array<int, 4> args{};
  ASSERT_TRUE(TakeNotice(code, text, args));
  EXPECT_EQ(code, 21);
  EXPECT_EQ(text, url);
  EXPECT_EQ(LastOpenError(), ECONNREFUSED);
}

int PumpCalls = 0;

// A server that never completes the handshake: the connect gives up after about 3 s,
// and the window's events are processed all the while.
TEST_F(NetworkPortTest, UnansweredConnectIsBoundedAndKeepsTheWindowAlive) {
  // A listener whose queue is full drops further handshakes unanswered.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    (void)::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(f);
  }
  SleepMs(100);
  PumpCalls = 0;
  SetEventPump([] { ++PumpCalls; });
  const std::string url = "tcp://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  const Stamp t0 = NowMs();
  OpenPort(url, 9600, 8, 0, 1);
  const auto took = ElapsedMs(t0);
  SetEventPump(nullptr);
  for (int f : fillers) ::close(f);
  ::close(listener);
  EXPECT_EQ(Connected.load(), 0);
  EXPECT_EQ(PendingNoticeCode(), 21);
  EXPECT_EQ(LastOpenError(), ETIMEDOUT);
  EXPECT_GE(took, NetworkConnectLimitMs);
  EXPECT_LT(took, NetworkConnectLimitMs + 3000) << "the connect is not bounded";
  EXPECT_GT(PumpCalls, 50) << "the window froze while connecting";
}

}  // namespace
