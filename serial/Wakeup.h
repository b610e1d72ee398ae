// Wake-ups between the user interface and the serial thread, so that bytes move when
// they are ready instead of at the next turn or tick:
//   - TxPut (and the window's port requests) wake the serial thread, which otherwise
//     waits on the port for received bytes;
//   - the serial thread tells the window that RxRing has new bytes, and the window
//     drains them early (at most once every few milliseconds).
// Both are eventfds, so a wake-up never blocks and many coalesce into one.
#pragma once

namespace quillet {

// Serial thread side.
void WakeSerialThread();  // any thread; cheap, never blocks
int SerialWakeFd();       // readable while a wake-up is pending
void TakeSerialWakeups(); // the serial thread, after waking

// Window side.
void NotifyWindowOfRx();   // the serial thread, after RxPut; once until taken
int WindowWakeFd();        // for a QSocketNotifier
void TakeWindowWakeups();  // the window, before it drains

}  // namespace quillet
