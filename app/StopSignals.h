// SIGTERM and SIGINT close the main window the normal way (settings saved, log
// closed, port closed) instead of killing the process.
#pragma once

class QWidget;

namespace quillet {

void CloseOnStopSignals(QWidget* window);

}  // namespace quillet
