// The link's life in the window: the connection asked for on the command line, the
// reconnect watch (Timer5, every 100 ms), its line in the status bar and the
// "auto-reconnect" option.
#include <unistd.h>

#include <QFontMetrics>

#include "AppGlue.h"
#include "ConnectAction.h"
#include "ExtraSettings.h"
#include "PopupMenu.h"
#include "Port.h"
#include "Reconnect.h"
#include "SerialState.h"
#include "TForm1.h"

namespace quillet {

namespace {
const QString AutoReconnectKey = QStringLiteral("link/autoReconnect");
}  // namespace

void TForm1::SetStartPort(const std::string& port, int baud, const std::string& frame) {
  StartPort = port;
  // As the dialog would: the port given is the last port, saved at exit.
  SerialSettings.Port = port;
  if (baud != 0) SerialSettings.Baud = baud;
  if (SerialSettings.Baud == 0) SerialSettings.Baud = 38400;
  if (!frame.empty()) SerialSettings.Frame = frame;
}

void TForm1::ConnectAtStart() {
  if (StartPort.empty()) return;
  const std::string port = StartPort;
  StartPort.clear();
  const SerialSettingsRecord s = SerialSettings;
  // A device that is not there yet is waited for as after an unplug.
  if (AutoReconnect() && !IsNetworkPort(port) && access(port.c_str(), F_OK) != 0) {
    BeginReconnectWait(s.Port, s.Baud, s.Frame);
    return;
  }
  const FrameParts f = ParseFrame(s.Frame);
  // A server that does not answer yet is dialled again as after a dropped connection.
  if (AutoReconnect() && IsNetworkPort(port)) {
    if (TryOpenPort(s.Port, s.Baud, f.DataBits, f.Parity, f.StopBits) != 0) BeginReconnectWait(s.Port, s.Baud, s.Frame);
    return;
  }
  OpenPort(s.Port, s.Baud, f.DataBits, f.Parity, f.StopBits);
}

void TForm1::HandleLinkEvent(LinkEvent event) {
  if (event == LinkEvent::Reconnected) {
    ShowLocalText(Term.Text, ReconnectedLine(GetPortPath()));
    RepaintLayers();
  }
}

void TForm1::Timer5Timer() { HandleLinkEvent(ReconnectStep(!TransferRunning(*this))); }

void TForm1::ShowLinkWait() {
  const bool waiting = ReconnectWaiting();
  if (waiting) {
    // From the rate field to the next lamp that shows, the path elided in its middle;
    // worked out again only when the port or the room changed.
    int right = width() - 2;
    for (QLabel* l : {Label6, Label7})
      if (l->isVisible()) right = std::min(right, l->x() - 4);
    const int w = std::max(right - Label10->x(), 40);
    if (ReconnectPort() != ShownWaitPort || w != Label10->width()) {
      ShownWaitPort = ReconnectPort();
      const QString text = QString::fromStdString(ReconnectStatusText());
      Label10->setText(QFontMetrics(Label10->font()).elidedText(text, Qt::ElideMiddle, w - 6));
      Label10->resize(w, Label10->height());
    }
  } else {
    ShownWaitPort.clear();
  }
  if (Label10->isVisible() != waiting) Label10->setVisible(waiting);
}

void TForm1::MenuItem1CClick(bool on) {
  SetAutoReconnect(on);
  ExtraSettings options;
  options.setValue(AutoReconnectKey, on);
}

void LoadLinkOptions(TForm1& form) {
  const bool on = ExtraSettings().value(AutoReconnectKey, true).toBool();
  SetAutoReconnect(on);
  form.Popup->MenuItem1C->setChecked(on);
}

}  // namespace quillet
