// A seam for tests: called by the serial thread just before each call it makes on the
// port's descriptor (read, write, poll, ioctl), with the step code the call is bracketed
// by.  A test makes a call "hang in the driver" by blocking in it until released.
#pragma once

namespace quillet {

using PortCallSeamFn = void (*)(int step);
void SetPortCallSeamForTesting(PortCallSeamFn fn);  // nullptr removes it

}  // namespace quillet
