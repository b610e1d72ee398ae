// TSerialThread: the only code that moves bytes between the open port and the rings.
// One turn of about 20 ms: a receive phase of about 10 ms into RxRing, a transmit phase
// of about 10 ms out of TxQueue, then a pacing sleep.
#pragma once

namespace quillet {

// Starts the thread (4 MiB stack) unless it already runs.
void StartSerialThread();
// Asks the thread to stop at the start of its next turn and waits at most limitMs for it
// to end; false when it did not (stuck in a driver call): the thread is left running and
// a later call waits for it again.  Call only after ClosePort, so that no port access
// happens after the descriptor is closed.
bool StopSerialThread(int limitMs = 1000);

}  // namespace quillet
