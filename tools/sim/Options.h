// Command line of quillet-sim.
#pragma once
#include <string>
#include <string_view>

#include "Basic.h"

namespace quillet {

struct SimOptions {
  BoardOptions board;
  std::string link;  // empty: no link
  std::string programFile;  // empty: none; else the program is written there on exit
  bool help = false;
  std::string error;  // set when the command line is wrong
};

SimOptions parseOptions(int argc, const char* const* argv);

std::string_view usageText();

}  // namespace quillet
