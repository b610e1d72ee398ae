// Moves bytes between the pty and the board and keeps its clock, until a stop signal.
#pragma once
#include <string>

#include "Basic.h"
#include "Pty.h"

namespace quillet {

// signalFd (a signalfd) becomes readable when the simulator should end, or, with
// SIGUSR1, when the board is to be unplugged.  Runs until then; on an end it writes the
// program to programFile if one is named.  True when the board was unplugged.
bool runBoard(Pty& pty, const BoardOptions& options, int signalFd, const std::string& programFile = {});

}  // namespace quillet
