// How the user-interface thread and the serial thread hand the port descriptor over.
// Internal to serial/.
//
// Every connection gets a new PortGeneration; the serial thread works on the descriptor
// and path of the generation it saw.  Before each call on the descriptor it stores it in
// ThreadCallFd and then re-checks Connected (both sequentially consistent), so ClosePort,
// which clears Connected first, either sees the call in progress or knows none will start.
// A descriptor ClosePort may not close under a running call goes to OrphanFd; the thread
// closes it once the call has returned.  Whoever swaps PortFd to -1 owns the close.
#pragma once
#include <atomic>
#include <cstdint>

#include "PortName.h"

namespace quillet {

inline std::atomic<std::uint32_t> PortGeneration{0};
inline std::atomic<int> ThreadCallFd{-1};
inline std::atomic<int> OrphanFd{-1};
// The kind of the open port; stored before Connected is published, like PortFd.
inline std::atomic<PortKind> OpenPortKind{PortKind::Device};

// Carries out the end of a connection (ConnectionEnd.cpp): drops the unsent rest of
// TxQueue and runs the application's hook once.  User-interface thread only.
void EndConnection();

}  // namespace quillet
