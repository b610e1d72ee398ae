// What the fields of one ESC[...m do to the attributes of new characters, read
// once and applied later: each attribute is kept, set to a value or set to its
// default (the default as it is when applied).  A device sends the same few
// colour changes over and over, so the escape interpreter keeps the readings of
// the short ones it saw last (RenditionCache) and skips reading them again.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "EscParams.h"
#include "TextLayer.h"

namespace quillet {

struct Rendition {
  // Each colour becomes (old & keep) | (default & fromDefault) | set: kept, set to
  // its default (as it is when applied) or set to a value, without a branch.
  struct Colour {
    int keep = -1, fromDefault = 0, set = 0;
    int Of(int old, int deflt) const { return (old & keep) | (deflt & fromDefault) | set; }
  };
  Colour fore, back;
  FontStyleSet styleKept = 0xFF, styleSet = 0;
  bool dimKept = true, dimSet = false;
  bool reverseKept = true, reverseSet = false;

  // One pass over the fields; an empty P reads as "0", an empty field or one that
  // does not fit 32 bits as 0; unknown values change nothing.
  static Rendition Read(ParamText p);
  void ApplyTo(TextLayer& t) const {
    t.CurrentForeground = fore.Of(t.CurrentForeground, t.DefaultForeground);
    t.CurrentBackground = back.Of(t.CurrentBackground, t.DefaultBackground);
    t.FontStyle = static_cast<FontStyleSet>((t.FontStyle & styleKept) | styleSet);
    t.DimAttr = (t.DimAttr & dimKept) | dimSet;
    t.ReverseAttr = (t.ReverseAttr & reverseKept) | reverseSet;
  }
};

// The readings of recent short renditions, found by the bytes after "ESC[" (the
// fields and the final "m", at most 8 bytes) without scanning them.
class RenditionCache {
 public:
  static constexpr std::size_t kLongest = 8;  // fields and final
  struct Entry {
    std::uint64_t key = 1, mask = 0;  // matches nothing until kept
    std::uint8_t length = 0;          // of the fields and final
    Rendition rendition;
  };

  // The entry whose bytes start `after` (8 bytes readable there), or nullptr.
  const Entry* Find(const std::uint8_t* after) const {
    const std::uint64_t word = Load(after);
    const Entry& e = entries_[Slot(after)];
    return (word & e.mask) == e.key ? &e : nullptr;
  }
  // Keeps the reading of `fieldsAndFinal` (at most kLongest bytes).
  void Keep(const std::uint8_t* fieldsAndFinal, std::size_t length, const Rendition& r) {
    std::uint8_t padded[8] = {};
    std::memcpy(padded, fieldsAndFinal, length);
    Entry& e = entries_[Slot(fieldsAndFinal)];
    e.mask = MaskOf(length);
    e.key = Load(padded) & e.mask;
    e.length = static_cast<std::uint8_t>(length);
    e.rendition = r;
  }

 private:
  static std::uint64_t Load(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  // The first `length` bytes in memory order.
  static std::uint64_t MaskOf(std::size_t length) {
    const std::uint64_t ones = length >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length)) - 1;
    if constexpr (std::endian::native == std::endian::little) return ones;
    return length >= 8 ? ones : ~(~std::uint64_t{0} >> (8 * length));
  }
  // The first two bytes tell the usual ones apart ("0m", "1;36m", "32m", "0;37m" ...).
  static std::size_t Slot(const std::uint8_t* p) { return (p[0] * 7u + p[1]) % 16u; }

  std::array<Entry, 16> entries_{};
};

}  // namespace quillet
