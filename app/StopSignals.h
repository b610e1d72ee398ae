// SIGTERM and SIGINT close the main window the normal way (settings saved, log
// closed, port closed) instead of killing the process.
#pragma once
#include <atomic>

class QWidget;

namespace quillet {

// The stop request came from a signal (a logout, a kill): nobody is there to answer a
// box, so even the boxes of the shutdown itself are cancelled.
inline std::atomic<bool> StopBySignal{false};

// The handler sets AppStopRequested and StopBySignal at once (both lock-free atomics);
// the window's close follows from the event loop, nested loops included.
void CloseOnStopSignals(QWidget* window);

}  // namespace quillet
