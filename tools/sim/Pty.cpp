/*
 * Opens the pseudo-terminal pair and manages a symbolic link to it. The master end carries the
 * data, while an inotify watch on the device node reports when a program closes it. The owner
 * polls closeWatch and calls onClosed to clear the notices.
 */
#include "Pty.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace quillet {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

std::string readLink(const std::string& path) {
  std::array<char, 4096> buf{};
  const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
  return n < 0 ? std::string() : std::string(buf.data(), static_cast<std::size_t>(n));
}

}  // namespace

Pty::Pty() {
  std::array<char, 256> name{};
  if (::openpty(&master_, &slave_, name.data(), nullptr, nullptr) != 0) fail("openpty");
  slavePath_ = name.data();
  termios t{};
  if (::tcgetattr(slave_, &t) != 0) fail("tcgetattr " + slavePath_);
  ::cfmakeraw(&t);
  ::cfsetspeed(&t, B115200);
  if (::tcsetattr(slave_, TCSANOW, &t) != 0) fail("tcsetattr " + slavePath_);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Non-blocking, because onClosed reads until nothing is left and would otherwise hang there.
  watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_ < 0) fail("inotify_init1");
  // Both close events are needed: one is for descriptors opened for writing, the other for
  // read-only ones.
  if (::inotify_add_watch(watch_, slavePath_.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0)
    fail("inotify_add_watch " + slavePath_);
}

Pty::~Pty() {
  if (watch_ >= 0) ::close(watch_);
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

void Pty::onClosed() {
  std::array<char, 4096> buf{};
  while (::read(watch_, buf.data(), buf.size()) > 0) {
  }
  ::ioctl(slave_, TIOCNXCL);
}

DeviceLink::DeviceLink(std::string path, const std::string& target) : path_(std::move(path)), target_(target) {
  struct stat st{};
  // lstat looks at the link itself, so a link whose device is gone is still found and replaced.
  if (::lstat(path_.c_str(), &st) == 0) {
    // Replace an old link (from an earlier run), never a real file.
    if (!S_ISLNK(st.st_mode)) {
      errno = EEXIST;
      fail(path_);
    }
    if (::unlink(path_.c_str()) != 0) fail("unlink " + path_);
  }
  if (::symlink(target_.c_str(), path_.c_str()) != 0) fail("symlink " + path_);
}

DeviceLink::~DeviceLink() {
  // Another run may have pointed the path at its own device by now; that link stays.
  if (readLink(path_) == target_) ::unlink(path_.c_str());
}

}  // namespace quillet
