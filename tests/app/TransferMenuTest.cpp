// The "transfer" submenu in the real window: XModem started by hand and the raw send.
#include <QTest>

#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "AppFixture.h"
#include "FileDialogs.h"
#include "Keyboard.h"
#include "PopupMenu.h"
#include "RawSend.h"
#include "XModem.h"

namespace quillet::testing {
namespace {

using TransferMenu = AppFixture;

std::string Bytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random() % 256);
  return s;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One byte from the device side of the pty, or -1 after timeoutMs.
int ReadByte(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return -1;
  unsigned char b = 0;
  return read(fd, &b, 1) == 1 ? b : -1;
}

TEST_F(TransferMenu, OfflineTheItemsStartNothing) {
  form_->Popup->MenuItem4C1A->trigger();
  form_->Popup->MenuItem4C2B->trigger();
  EXPECT_FALSE(form_->Term.XModemStartRequest || form_->Term.XModemSaveActive || form_->Term.XModemLoadActive);
}

// A binary SAVE from the menu asks for CRC-16 and keeps the bytes without the padding.
TEST_F(TransferMenu, BinarySaveByHand) {
  ConnectPty();
  const std::string path = home_ / "saved.bin";
  FileDialog asked{};
  FileDialogAnswer = [&](FileDialog which) -> std::optional<std::string> {
    asked = which;
    return path;
  };
  form_->Popup->MenuItem4C1B->trigger();
  ASSERT_TRUE(form_->Term.XModemSaveActive && form_->Term.XModemStartRequest);
  std::string data = Bytes(100, 3) + "z";
  std::string answers;
  std::thread device([&] {
    int b = 0;
    while ((b = ReadByte(master_, 3000)) != 'C' && b >= 0) {
    }
    if (b != 'C') return;
    std::string padded = data + std::string(128 - data.size(), '\x1a');
    const std::string frame =
        BuildFrame(1, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(padded.data()), 128), true);
    write(master_, frame.data(), frame.size());
    answers += static_cast<char>(ReadByte(master_, 3000));
    write(master_, "\x04", 1);
    answers += static_cast<char>(ReadByte(master_, 3000));
  });
  form_->Timer3Timer();
  device.join();
  FileDialogAnswer = nullptr;
  EXPECT_EQ(answers, "\x06\x06");
  EXPECT_EQ(asked, FileDialog::XModemSaveBinary);
  EXPECT_EQ(ReadAll(path), data);
  EXPECT_FALSE(form_->Term.XModemSaveActive || form_->Term.XModemStartRequest);
  EXPECT_FALSE(form_->ManualXModem.manual);
}

// A board whose XModem knows only checksums lets the "C"s pass and answers the NAK.
TEST_F(TransferMenu, TextSaveByHandFromAChecksumOnlyBoard) {
  ConnectPty();
  const std::string path = home_ / "saved.bas";
  FileDialogAnswer = [&](FileDialog) -> std::optional<std::string> { return path; };
  form_->Popup->MenuItem4C1A->trigger();
  std::string requests;
  std::thread device([&] {
    int b = 0;
    while ((b = ReadByte(master_, 5000)) >= 0 && b != 0x15) requests += static_cast<char>(b);
    if (b < 0) return;
    std::string padded = "10 PRINT\r";
    padded.resize(128, '\0');
    const std::string frame =
        BuildFrame(1, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(padded.data()), 128), false);
    write(master_, frame.data(), frame.size());
    if (ReadByte(master_, 3000) != 6) return;
    write(master_, "\x04", 1);
    ReadByte(master_, 3000);
  });
  form_->Timer3Timer();
  device.join();
  FileDialogAnswer = nullptr;
  EXPECT_NE(requests.find("CCC"), std::string::npos);
  EXPECT_EQ(ReadAll(path), "10 PRINT\r\r\n");
}

// Closed between the announcement and the start: the transfer does not run, asks for
// no file, tells the board with CAN CAN, and the window then closes.
TEST_F(TransferMenu, CloseBeforeTheStartCancelsWithoutADialog) {
  ConnectPty();
  ReadDevice(100);
  int dialogs = 0;
  FileDialogAnswer = [&](FileDialog) -> std::optional<std::string> {
    ++dialogs;
    return std::nullopt;
  };
  form_->Term.XModemLoadActive = form_->Term.XModemStartRequest = true;  // announced
  form_->close();
  EXPECT_FALSE(form_->Destroyed);  // it waits for the transfer's turn
  form_->Timer3Timer();
  FileDialogAnswer = nullptr;
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(form_->Destroyed);
  EXPECT_FALSE(form_->Term.XModemLoadActive || form_->Term.XModemStartRequest);
  EXPECT_EQ(ReadDevice(200), "\x18\x18");
}

// The raw send: the file's bytes unchanged, the bytes left in the status line, and
// Ctrl-C to stop it.
TEST_F(TransferMenu, RawSendGoesOutUnchangedAndCanBeCancelled) {
  ConnectPty();
  ReadDevice(100);  // whatever an earlier window left queued
  const std::string path = home_ / "raw.bin";
  const std::string bytes = Bytes(6000, 4);
  {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  FileDialogAnswer = [&](FileDialog) -> std::optional<std::string> { return path; };
  form_->Popup->MenuItem4C3->trigger();
  ASSERT_TRUE(RawFileSend.Running());
  std::string got, progress;
  for (int i = 0; i < 2000 && got.size() < bytes.size(); ++i) {
    Tick();
    if (RawFileSend.Running() && progress.empty() && form_->Label7->isVisible()) progress = form_->Label7->text().toStdString();
    got += ReadDevice(5);
  }
  EXPECT_EQ(got, bytes);
  EXPECT_FALSE(RawFileSend.Running());
  EXPECT_EQ(progress.size(), 8u);
  EXPECT_EQ(progress.front(), '[');

  form_->Popup->MenuItem4C3->trigger();
  ASSERT_TRUE(RawFileSend.Running());
  Tick();
  form_->Keys->AbortKeyTyped = true;  // Ctrl-C
  Tick();
  EXPECT_FALSE(RawFileSend.Running());
  EXPECT_LT(ReadDevice(300).size(), bytes.size());

  // The end of the connection ends the send: nothing of it goes to the next one.
  form_->Popup->MenuItem4C3->trigger();
  ASSERT_TRUE(RawFileSend.Running());
  Tick();
  ClosePort();
  EXPECT_FALSE(RawFileSend.Running());
  FileDialogAnswer = nullptr;
}

}  // namespace
}  // namespace quillet::testing
