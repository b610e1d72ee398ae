// Moves bytes between the pty and the board and keeps its clock, until a stop signal.
#pragma once
#include <string>

#include "Basic.h"
#include "Pty.h"

namespace quillet {

// stopFd becomes readable when the simulator should end (a signalfd).
// Runs until stopFd is readable; then writes the program to programFile if one is named.
void runBoard(Pty& pty, const BoardOptions& options, int stopFd, const std::string& programFile = {});

}  // namespace quillet
