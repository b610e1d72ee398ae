// Connecting out to a port served over the network, on the user-interface thread without
// freezing it: name lookup and a non-blocking connect, together bounded by a time limit,
// with the window's events processed while they wait.  Quillet only ever connects out.
#pragma once
#include <atomic>

#include "PortName.h"

namespace quillet {

inline constexpr int NetworkConnectLimitMs = 3000;

// Set to give up a connect in progress (a close or a new connect from inside the events
// processed meanwhile); the stop request of the program does the same.
inline std::atomic<bool> NetworkConnectCancel{false};

// A connected, non-blocking TCP socket with keepalive (a silent drop is noticed within
// about 15 s) and no delay for small writes; -1 when the lookup or the connect failed,
// took longer than limitMs, or was given up, with errno saying why (ETIMEDOUT for the
// last two, EHOSTUNREACH for a name that does not resolve).
int ConnectWithin(const NetworkAddress& address, int limitMs);

}  // namespace quillet
