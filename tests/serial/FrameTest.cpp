// Frame strings, rates and the raw attributes OpenPort programs.
#include <gtest/gtest.h>

#include "Port.h"

using namespace quillet;

// Checks the conversions between frame strings, numbers and termios flags, without opening a
// device. Parity travels as 0 for N, 1 for O and 2 for E, while an unknown or lower-case letter
// parses to -1. FrameString goes the other way, and RawAttributes turns the same numbers into line
// settings, replacing values it does not support.
TEST(FrameTest, ParseFrame) {
  struct Case { const char* frame; int data, parity, stop; };
  const Case cases[] = {
      {"8-N-1", 8, 0, 1}, {"7-E-1", 7, 2, 1}, {"8-O-2", 8, 1, 2}, {"5-N-2", 5, 0, 2},
      {"8-X-1", 8, -1, 1}, {"6-n-1", 6, -1, 1},
      // Short strings are never read past their end; missing characters are those of 8-N-1.
      {"", 8, 0, 1}, {"7", 7, 0, 1}, {"7-E", 7, 2, 1}, {"7-E-", 7, 2, 1}, {"9-O", 9, 1, 1},
  };
  for (const Case& c : cases) {
    const FrameParts f = ParseFrame(c.frame);
    EXPECT_EQ(f.DataBits, c.data) << c.frame;
    EXPECT_EQ(f.Parity, c.parity) << c.frame;
    EXPECT_EQ(f.StopBits, c.stop) << c.frame;
  }
}

// Parity -1 is written as N, but 3 leaves the letter out, giving "8--1". Ten data bits push the
// text to six characters and the last one is cut, giving "10-N-".
TEST(FrameTest, FrameString) {
  struct Case { int data, parity, stop; const char* text; };
  const Case cases[] = {
      {7, 2, 1, "7-E-1"}, {8, 0, 2, "8-N-2"}, {8, 1, 1, "8-O-1"}, {9, 0, 1, "9-N-1"},
      {8, -1, 1, "8-N-1"}, {8, 3, 1, "8--1"}, {10, 0, 1, "10-N-"},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameString(c.data, c.parity, c.stop), c.text);
}

TEST(FrameTest, RawAttributesForEveryRateAndFrame) {
  // Paired with SupportedBauds by index, so a rate added there needs its constant at the same
  // place here.
  const speed_t speeds[30] = {
      B50,     B75,     B110,    B134,     B150,     B200,     B300,     B600,     B1200,    B1800,
      B2400,   B4800,   B9600,   B19200,   B38400,   B57600,   B115200,  B230400,  B460800,  B500000,
      B576000, B921600, B1000000, B1152000, B1500000, B2000000, B2500000, B3000000, B3500000, B4000000};
  for (std::size_t i = 0; i < SupportedBauds.size(); ++i) {
    int baud = SupportedBauds[i];
    const termios t = RawAttributes(baud, 8, 0, 1);
    EXPECT_EQ(baud, SupportedBauds[i]);
    EXPECT_EQ(cfgetospeed(&t), speeds[i]) << baud;
    EXPECT_EQ(cfgetispeed(&t), speeds[i]) << baud;
  }
  // The rate is passed by reference: an unsupported one such as 230401 comes back as 38400, so
  // callers record the speed really programmed.
  for (int odd : {12345, 0, -1, 230401}) {
    int baud = odd;
    const termios t = RawAttributes(baud, 8, 0, 1);
    EXPECT_EQ(baud, 38400);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B38400));
  }

  struct Case { int data, parity, stop; tcflag_t bits; };
  const Case frames[] = {
      {5, 0, 1, CS5}, {6, 0, 1, CS6}, {7, 2, 1, CS7 | PARENB}, {8, 1, 2, CS8 | PARENB | PARODD | CSTOPB},
      {9, -1, 1, CS8}, {8, 3, 3, CS8}, {4, 0, 2, CS8 | CSTOPB},
  };
  // Sizes outside 5 to 7 become CS8, parity other than 1 or 2 sets no parity bit, and a stop count
  // of 3 gives one stop bit.
  for (const Case& c : frames) {
    int baud = 9600;
    const termios t = RawAttributes(baud, c.data, c.parity, c.stop);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB), c.bits) << c.data << c.parity << c.stop;
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag, 0u);
    EXPECT_EQ(t.c_oflag, 0u);
    EXPECT_EQ(t.c_lflag, 0u);
    // With both at zero, a raw read returns at once with whatever has arrived, even nothing.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
  }
}
