// Qt mouse events to MouseEvent: position relative to the sender, button, modifiers.
#pragma once
#include <QMouseEvent>
#include <QString>

#include "Mouse.h"

namespace quillet {

MouseEvent MouseEventFromQt(MouseSender sender, const QString& senderName, const QMouseEvent& event);

}  // namespace quillet
