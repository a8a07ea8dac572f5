#pragma once

#include <QList>

// What the message-window model of the portable Windows layer was asked.
namespace control {

// Messages that reached DefWindowProcW, in order.
QList<unsigned> defWindowProcMessages();
void recordDefWindowProc(unsigned message);
// Messages allowed through ChangeWindowMessageFilterEx, in order.
QList<unsigned> allowedWindowMessages();
void recordAllowedWindowMessage(unsigned message);
void clearWindowRecords();

} // namespace control
