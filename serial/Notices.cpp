/*
 * Holds one pending notice, a code with a text and four numbers, and turns it into the framed text
 * of a message box. RaiseNotice fills the slot, and TakeNotice or TakeNoticeMessage empties it,
 * with code 0 meaning empty. NoticeTimerStep runs the device watch first, which can close the port
 * and builds its own message without using the slot, and then shows what is pending. The slot and
 * the open port's path share one mutex, held just long enough to copy or assign them, never while
 * a box is shown.
 */
#include "Notices.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>

#include <cstring>
#include <mutex>

#include "Port.h"
#include "SerialState.h"

namespace quillet {

namespace {
std::mutex NoticeLock;
int NoticeCode = 0;
std::string NoticeText;
std::array<int, 4> NoticeArgs{};
std::string PortPath;

void AppendLine(std::string& out, std::string_view line) {
  if (!line.empty()) {
    out.append(6, ' ');
    out.append(line);
    out.append(6, ' ');
  }
  out.push_back('\r');
}

// Framed({"a", ""}) gives a CR, six blanks, "a", six blanks, a CR for that line and one more CR
// for the empty one.
std::string Framed(std::initializer_list<std::string_view> lines) {
  std::string out = "\r";
  for (std::string_view l : lines) AppendLine(out, l);
  return out;
}

// A negative gid means the node's group could not be read, so a usual serial group name stands in.
// A gid without an entry in the group database is given as its number.
std::string GroupName(int gid) {
  if (gid < 0) return "dialout";
  const group* g = getgrgid(static_cast<gid_t>(gid));
  return g && g->gr_name ? g->gr_name : std::to_string(gid);
}

// The open refusals a user can do something about get the remedy after the path.
std::string OpenFailure(const std::string& path, int err, int gid) {
  // err is the errno saved when the open failed. A failed network connect raises code 21 without
  // args, so err is 0 there and the plain message at the end is used.
  if (err == EACCES || err == EPERM) {
    const std::string group = GroupName(gid);
    const std::string owner = "Permission denied: the port belongs to the group " + group + ".";
    const std::string join = "Join it (sudo adduser $USER " + group + "),";
    return Framed({"Communications Error", "", "Failed to open serial port:", path, "", owner, join,
                   "then log out and in again for it to take effect."});
  }
  if (err == EBUSY)
    return Framed({"Communications Error", "", "Failed to open serial port:", path, "",
                   "The port is in use by another program."});
  return Framed({"Communications Error", "", "Failed to open serial port:", path});
}
}  // namespace

// A second notice raised before the first is taken overwrites it; there is no queue.
void RaiseNotice(int code, const std::string& text, std::array<int, 4> args) {
  std::lock_guard<std::mutex> lock(NoticeLock);
  NoticeText = text;
  NoticeArgs = args;
  NoticeCode = code;
}

bool TakeNotice(int& code, std::string& text, std::array<int, 4>& args) {
  std::lock_guard<std::mutex> lock(NoticeLock);
  if (NoticeCode == 0) return false;
  code = NoticeCode;
  // A moved-from string has unspecified contents, hence the clear() below.
  text = std::move(NoticeText);
  args = NoticeArgs;
  NoticeCode = 0;
  NoticeText.clear();
  NoticeArgs = {};
  return true;
}

bool PeekNotice(int& code, std::string& text, std::array<int, 4>& args) {
  std::lock_guard<std::mutex> lock(NoticeLock);
  if (NoticeCode == 0) return false;
  code = NoticeCode;
  text = NoticeText;
  args = NoticeArgs;
  return true;
}

int PendingNoticeCode() {
  std::lock_guard<std::mutex> lock(NoticeLock);
  return NoticeCode;
}

std::string GetPortPath() {
  std::lock_guard<std::mutex> lock(NoticeLock);
  return PortPath;
}

void SetPortPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(NoticeLock);
  PortPath = path;
}

// The numbers must match the values stored in SerialBusyStep around each driver call, such as 1 in
// ClosePort and 2 to 5 in OpenPort. Idle, 0, reads as "other".
std::string_view BusyStepName(int step) {
  switch (step) {
    case 1: return "Close Device";
    case 2: return "Open Device";
    case 3: return "IO Control";
    case 4: return "Flush Tx Data";
    case 5: return "Set Attributes";
    case 6: return "Read Data";
    case 7: return "Write Data";
    default: return "other";
  }
}

std::string FrameMessage(std::initializer_list<std::string_view> lines) { return Framed(lines); }

std::string NoticeMessage(int code, const std::string& text, const std::array<int, 4>& a) {
  using std::to_string;
  switch (code) {
    case 11: {
      // Stays blank when both directions or neither are inside a call. Args {6, 1, 0, 0} give
      // "Communications System (Serial Receive) is Busy" and "Waiting on function:  Read Data".
      std::string_view r;
      if (a[1] == 1 && a[2] != 1) r = "(Serial Receive) ";
      if (a[2] == 1 && a[1] != 1) r = "(Serial Transmit) ";
      const std::string first = "Communications System " + std::string(r) + "is Busy";
      const std::string third = "Waiting on function:  " + std::string(BusyStepName(a[0]));
      return Framed({first, "", third, "Please wait 30 seconds, then try again"});
    }
    case 12: return Framed({"Failed to Append to existing Log File:", text});
    case 13: return Framed({"Could not create new Log File:", text});
    case 17:
      // The errno travels in a[0] because the global one may have changed by the time the box is
      // built.
      return Framed({"Error writing to Log File:", text, std::strerror(a[0]), "", "Logging has been stopped"});
    case 33: return Framed({"Could not write the screen picture:", text});
    case 14: return Framed({"Selected font size is too small"});
    case 31:
    case 32:
      return Framed({code == 31 ? "Could not create Raw Capture File:" : "Error writing to Raw Capture File:", text,
                     std::strerror(a[0]), "", "Raw capture is off"});
    case 15: {
      const std::string need = "need: " + to_string(a[0]) + " x " + to_string(a[1]) + " pixels";
      const std::string have = "have: " + to_string(a[2]) + " x " + to_string(a[3]) + " pixels";
      return Framed({"Selected font size is too large", "", need, have});
    }
    case 16:
      return Framed({"Missing Decimal Digit(s) following  \"/\"  Character", "",
                     "Enter  //  if a single  /  character is required,",
                     "otherwise there must be at least ONE decimal",
                     "digit after each  /  character.  Any digits beyond",
                     "the 3rd are treated as plain text."});
    case 21: return OpenFailure(text, a[0], a[1]);
    case 22: return Framed({"Communications Error", "", "Failed to flush serial port:", text});
    case 23: return Framed({"Communications Error", "", "Failed to configure serial port:", text});
    case 24:
      return Framed({"Communications Error", "", "Error reading data from serial port:", text, "",
                     "Connection has been Closed"});
    case 25:
      return Framed({"Communications Error", "", "Error writing data to serial port:", text, "",
                     "Connection has been Closed"});
    default: {
      const std::string first = "An unknown error (" + to_string(code) + ") has occured";
      const std::string data = "data : " + to_string(a[0]) + ", " + to_string(a[1]) + ", " +
                               to_string(a[2]) + ", " + to_string(a[3]);
      return Framed({first, data});
    }
  }
}

bool DeviceWatchStep(std::string& messageOut) {
  // The acquire pairs with the release store that publishes the connection, so the path set before
  // it is visible here.
  if (Connected.load(std::memory_order_acquire) != 2) return false;
  if (NetworkPortOpen()) return false;  // no device node to watch; the socket tells
  const std::string path = GetPortPath();
  struct stat st {};
  // stat follows symbolic links: a dangling /dev/serial/by-id link counts as gone.
  if (!path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return false;
  // ClosePort clears the stored path, so the message relies on the copy taken above. An empty
  // path, a failed stat or a directory all lead here.
  ClosePort();
  messageOut = Framed({"Serial device symlink missing:", path, "", "If you are using a USB to serial bridge,",
                       "please check that the USB cable has not", "been unplugged."});
  return true;
}

bool TakeNoticeMessage(std::string& messageOut) {
  int code = 0;
  std::string text;
  std::array<int, 4> args{};
  if (!TakeNotice(code, text, args)) return false;
  messageOut = NoticeMessage(code, text, args);
  return true;
}

// Both steps change their state before showBox runs: the port is already closed and the slot
// already empty. A timer tick nested inside the modal box therefore does not show the same message
// again.
void NoticeTimerStep(const std::function<void(const std::string&)>& showBox) {
  std::string message;
  if (DeviceWatchStep(message)) showBox(message);
  if (TakeNoticeMessage(message)) showBox(message);
}

}  // namespace quillet
