// The board's program: numbered lines kept in line-number order.
#pragma once
#include <map>
#include <string>
#include <string_view>

namespace quillet {

class Program {
 public:
  enum class Entry { NotNumbered, Stored, Deleted, BadNumber };

  static constexpr int kMaxLineNumber = 65535;

  // A line that starts with a number replaces that program line; the number alone
  // deletes it.  Lines without a number are left to the caller.
  Entry enter(std::string_view line);

  // Replaces the program by the numbered lines of a text (CR, LF or CR LF line ends,
  // trailing NUL or SUB padding ignored).  Returns how many lines had no usable number.
  int load(std::string_view text);

  // "10 PRINT ..." lines in order, each ending in CR LF.
  std::string listing() const;

  void clear() { lines_.clear(); }
  bool empty() const { return lines_.empty(); }
  const std::map<int, std::string>& lines() const { return lines_; }

 private:
  std::map<int, std::string> lines_;
};

}  // namespace quillet
