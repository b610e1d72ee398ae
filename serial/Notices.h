// The one notice slot: errors raised away from a place where a message box can be shown
// (serial thread, deep handlers, transfers) wait here until the notice timer shows them.
// The slot and PortPath sit under the notice lock, the only lock of the program.
#pragma once
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quillet {

inline constexpr const char* NoticeCaption = "Quillet - Error";

// Stores a notice (replacing a pending one): text and args first, the code last.
void RaiseNotice(int code, const std::string& text = {}, std::array<int, 4> args = {});
// Copies the pending notice and empties the slot; false when nothing was pending.
bool TakeNotice(int& code, std::string& text, std::array<int, 4>& args);
// Copies the pending notice without emptying the slot; false when nothing is pending.
bool PeekNotice(int& code, std::string& text, std::array<int, 4>& args);
int PendingNoticeCode();

// Name of a SerialBusyStep value for the busy notice.
std::string_view BusyStepName(int step);
// The full message text of a notice (codes 11..17, 21..25, 31..32, anything else the fallback).
// Codes 17 (a log that could not be written), 31 and 32 (the raw capture could not be
// created or written) take the file name as text and errno in args[0].
std::string NoticeMessage(int code, const std::string& text, const std::array<int, 4>& args);
// The layout every message uses: a CR, then each non-empty line as six blanks, the line,
// six blanks and a CR; each empty line as a lone CR.
std::string FrameMessage(std::initializer_list<std::string_view> lines);

// The two halves of Timer4Timer (every 300 ms, user-interface thread):
// the device watch closes the port when the open device node has gone and gives the
// text of the box to show; the second takes a pending notice and gives its text.
bool DeviceWatchStep(std::string& messageOut);
bool TakeNoticeMessage(std::string& messageOut);
// Both in order; showBox shows one modal box (caption NoticeCaption) and may re-enter.
void NoticeTimerStep(const std::function<void(const std::string&)>& showBox);

}  // namespace quillet
