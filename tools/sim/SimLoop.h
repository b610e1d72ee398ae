// Moves bytes between the pty and the board and keeps its clock, until a stop signal.
#pragma once
#include "Basic.h"
#include "Pty.h"

namespace quillet {

// stopFd becomes readable when the simulator should end (a signalfd).
void runBoard(Pty& pty, const BoardOptions& options, int stopFd);

}  // namespace quillet
