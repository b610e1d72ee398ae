// What happens once a connection has ended, however it ended (the user's close, a new
// OpenPort, the device watch, or a read or write error in the serial thread): the unsent
// rest of TxQueue is dropped once the serial thread has let go of the descriptor, and the
// hook the application installed runs on the user-interface thread (it ends the paste),
// so nothing queued for one connection is ever sent on another.
#pragma once
#include <functional>

namespace quillet {

// User-interface thread.  The hook runs once per connection that ended.
void SetConnectionEndHook(std::function<void()> hook);

// Called by the user-interface thread on every tick: carries out the end of a connection
// that the serial thread closed by itself.  ClosePort does the same at once.
void ServiceConnectionEnd();

}  // namespace quillet
