/*
 * Builds outgoing XModem frames and computes their check values. BuildFrame does the assembly and
 * runs the checksum or CRC over the data bytes alone; BuildBlock wraps it for the fixed-size
 * checksum form. No state is kept between calls.
 */
#include "XModemFrames.h"

namespace quillet {

std::uint8_t XModemChecksum(const std::uint8_t* data, std::size_t length) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < length; ++i) sum = static_cast<std::uint8_t>(sum + data[i]);
  return sum;
}

std::uint16_t XModemCrc16(const std::uint8_t* data, std::size_t length) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < length; ++i) {
    // The byte enters at the top, and each set bit shifted out folds in the polynomial: a single
    // byte 0x01 becomes 0x0100, reaches 0x8000 after seven shifts and ends as 0x1021.
    crc = static_cast<std::uint16_t>(crc ^ (data[i] << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
    }
  }
  return crc;
}

XModemBlock BuildBlock(std::uint8_t n, const std::uint8_t* data128) {
  XModemBlock block{};
  const std::string frame = BuildFrame(n, std::span<const std::uint8_t>(data128, XModemDataSize), false);
  // 3 header bytes, 128 data bytes and 1 checksum byte fill the 132 exactly.
  for (std::size_t i = 0; i < XModemBlockSize; ++i) block[i] = static_cast<std::uint8_t>(frame[i]);
  return block;
}

std::string BuildFrame(std::uint8_t n, std::span<const std::uint8_t> data, bool crc) {
  std::string frame;
  frame.reserve(data.size() + 5);
  frame.push_back(static_cast<char>(data.size() == XModemBigDataSize ? XModemSTX : XModemSOH));
  frame.push_back(static_cast<char>(n));
  frame.push_back(static_cast<char>(255 - n));
  frame.append(reinterpret_cast<const char*>(data.data()), data.size());
  if (crc) {
    const std::uint16_t c = XModemCrc16(data.data(), data.size());
    frame.push_back(static_cast<char>(c >> 8));
    frame.push_back(static_cast<char>(c & 0xFF));
  } else {
    frame.push_back(static_cast<char>(XModemChecksum(data.data(), data.size())));
  }
  return frame;
}

}  // namespace quillet
