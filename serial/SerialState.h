// State of the serial link shared between the user interface and the serial thread.
// Every value two threads touch is atomic; strings go under the notice lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "Clock.h"

namespace quillet {

// 0 offline, 2 port open and serviced by the serial thread.  Published with release
// order after PortFd/PortPath/PortBaud; read with acquire order.
inline std::atomic<int> Connected{0};
inline std::atomic<int> PortFd{-1};
inline std::atomic<int> PortBaud{0};
// Which port system call is in progress: 0 none, 1 close, 2 open, 3 exclusive mode,
// 4 flush, 5 set attributes, 6 read, 7 write.
inline std::atomic<int> SerialBusyStep{0};
inline std::atomic<std::uint8_t> SerialSyncCount{0};
inline std::atomic<bool> SerialPause{false};
inline std::atomic<bool> SerialInRead{false};
inline std::atomic<bool> SerialInWrite{false};
inline std::atomic<Stamp> SerialCycleTime{0};  // start of the serial thread's current turn
// Set while TSerialThread runs (StartSerialThread .. StopSerialThread).
inline std::atomic<bool> SerialThreadRunning{false};

inline std::atomic<Stamp> LastRxTime{0};
inline std::atomic<Stamp> LastTxTime{0};
inline std::atomic<Stamp> LastEscSeqTime{0};
inline std::atomic<Stamp> ConnectTime{0};

// CRs sent by a fast paste since the device went quiet; the serial thread counts it
// down (only while above 0) for each received LF.
inline std::atomic<int> PasteLineCRs{0};
// Received data is held in RxRing while set (Scroll Lock / Alt+8); opening a port clears it.
inline std::atomic<bool> DisplayPaused{false};

// Set once when the program is asked to end (the window's close, SIGTERM, "exit").
// Every wait that checks for Ctrl-C checks this too, so that a transfer, a paste or a
// nested event loop lets the shutdown go ahead.
inline std::atomic<bool> AppStopRequested{false};

// The open port's path (empty when closed).  Read and written under the notice lock.
std::string GetPortPath();
void SetPortPath(const std::string& path);

struct SerialSettingsRecord {
  std::string Port;          // device path, empty = none chosen
  int Baud = 0;              // 0 = none chosen
  std::string Frame = "8-N-1";
};
inline SerialSettingsRecord SerialSettings;  // user-interface thread only

}  // namespace quillet
