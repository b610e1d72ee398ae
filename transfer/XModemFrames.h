// The bytes of the XModem protocol: control codes, the two kinds of block check, and
// the blocks themselves (128-byte SOH blocks, 1024-byte STX blocks).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quillet {

inline constexpr std::uint8_t XModemSOH = 1;
inline constexpr std::uint8_t XModemSTX = 2;
inline constexpr std::uint8_t XModemEOT = 4;
inline constexpr std::uint8_t XModemACK = 6;
inline constexpr std::uint8_t XModemNAK = 21;
inline constexpr std::uint8_t XModemCAN = 24;
inline constexpr std::uint8_t XModemSUB = 26;    // the padding of CP/M-style senders
inline constexpr std::uint8_t XModemCrcAsk = 'C';  // a receiver's request for CRC-16 blocks

inline constexpr std::size_t XModemDataSize = 128;
inline constexpr std::size_t XModemBigDataSize = 1024;
inline constexpr std::size_t XModemBlockSize = 132;
// Sends of one block (or bad receptions in a row) before a transfer gives up with CAN.
inline constexpr int XModemMaxTries = 10;

using XModemBlock = std::array<std::uint8_t, XModemBlockSize>;

// Sum of the bytes modulo 256.
std::uint8_t XModemChecksum(const std::uint8_t* data, std::size_t length);
// CRC-16 with polynomial 0x1021 and start value 0 (sent high byte first).
std::uint16_t XModemCrc16(const std::uint8_t* data, std::size_t length);
// SOH, n, 255 - n, the 128 data bytes, their checksum.
XModemBlock BuildBlock(std::uint8_t n, const std::uint8_t* data128);
// SOH (128 bytes of data) or STX (1024), n, 255 - n, the data, then the checksum or
// the CRC-16.
std::string BuildFrame(std::uint8_t n, std::span<const std::uint8_t> data, bool crc);

}  // namespace quillet
