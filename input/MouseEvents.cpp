#include "MouseEvents.h"

namespace quillet {

MouseEvent MouseEventFromQt(MouseSender sender, const QString& senderName, const QMouseEvent& event) {
  MouseEvent e;
  e.Sender = sender;
  e.SenderName = senderName.toStdString();
  e.Button = event.button();
  e.Shift = ShiftStateFromQt(event.modifiers());
  // Whole pixels, truncated toward zero like the cell arithmetic after it.
  e.X = static_cast<int>(event.position().x());
  e.Y = static_cast<int>(event.position().y());
  return e;
}

}  // namespace quillet
