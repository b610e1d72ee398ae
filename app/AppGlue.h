// The glue between the main window and the libraries below it: the small interface
// implementations the core asks for, the start-up and shutdown steps that touch
// several libraries, and the accessors the main tick reads.
#pragma once
#include <QColor>
#include <QPixmap>
#include <string_view>

#include "CharSink.h"
#include "Clock.h"
#include "DeviceReplies.h"
#include "Terminal.h"

namespace quillet {

class TForm1;

// The user interface thread last went idle.
inline Stamp LastIdleTime = 0;

// Answers to the device go out only while online and not pasting.
class AppReplies : public DeviceReplies {
 public:
  void Reply(std::string_view bytes) override;
};

// A full reset stops logging and ends a paste.
class AppResetHooks : public ResetHooks {
 public:
  void StopLogging() override;
  void CancelPaste() override;
};

// The text layer hands loggable characters to the log file.
class AppLogSink : public CharSink {
 public:
  bool LoggingOn() const override;
  void LogChar(std::uint8_t ch) override;
};

void LoadStartupSettings(TForm1& form);
bool StartupFontFits(TForm1& form);
void LoadPaletteFile(TForm1& form);
void ShutdownSequence(TForm1& form);

void InstallGlue(TForm1& form);
void InstallMenu(TForm1& form);
// The "auto-reconnect" option from the options file, into the link and the menu.
void LoadLinkOptions(TForm1& form);
void InstallMouse(TForm1& form);
void StartWorkerThreads();
// Each join waits about a second; false when a thread did not end (stuck in a driver).
bool StopWorkerThreads();

void SetCursorColour(TForm1& form, QColor colour);
QPixmap NoKeyboardPixmap();

// Bytes straight to the text layer, past both interpreters (echo, progress lines).
void ShowLocalText(TextLayer& text, std::string_view bytes);

void SetPasteStamps(Stamp now);
bool TransferRunning(const TForm1& form);

}  // namespace quillet
