// Reconnecting after an unplug or a board reset.  When the connection is lost by an
// error (a read or write failure of the serial thread, or the device node vanishing),
// the link waits for the same device - the same path, or the same USB adapter under
// another ttyACM/ttyUSB number - and reopens it with the same rate and frame.  While it
// waits, failed opens (EACCES before udev has set the node's group, EBUSY while another
// program probes it) are retried without a notice.  The loss shows no message box: the
// status line says "waiting for PORT" instead, and a short local line tells when it is
// back.  A disconnect by the user never reconnects.
//
// User-interface thread only.
#pragma once
#include <string>

#include "PortIdentity.h"

namespace quillet {

// Part of the connection-end hook (ConnectionEnd.h): notes an end that the serial
// thread brought about by a read or write error, which the next step turns into a wait.
void NoteConnectionEnd();

// The "auto-reconnect" option (on by default).  Off restores the plain behaviour: the
// loss is reported by its box and nothing reopens.
bool AutoReconnect();
void SetAutoReconnect(bool on);

// Where the sysfs tree and device directories are (tests use a fake tree).
void SetReconnectDirs(const PortDirs& dirs);

enum class LinkEvent { None, WaitBegan, Reconnected };

// One step, about every 100 ms and at the start of every notice timer tick: notes the
// identity of a newly opened port, turns a loss into a wait, and tries to reopen unless
// mayReopen is false (a transfer cut by the loss is still ending: it must not go on
// with the board that comes back).
LinkEvent ReconnectStep(bool mayReopen = true);

// Starts waiting for port (the command line's port that is absent at start, or a loss).
void BeginReconnectWait(const std::string& port, int baud, const std::string& frame);
// Ctrl+Space, DISCONNECT and CONNECT end the wait; so does turning the option off.
void StopReconnectWait();
bool ReconnectWaiting();
// The port waited for (empty when not waiting).
std::string ReconnectPort();
// "waiting for PORT" while waiting, empty otherwise.
std::string ReconnectStatusText();
// The local line shown on the screen when the port is back.
std::string ReconnectedLine(const std::string& port);

// A network port (rfc2217://HOST:PORT or tcp://HOST:PORT) has no device node to watch.
bool IsNetworkPort(const std::string& port);

}  // namespace quillet
