#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The cross-process side of WM_COPYDATA in the portable layer: a local endpoint named from the
// window's class and window name, reachable by processes of the same user only.
namespace copydata {

// The endpoint name of a message-only window.
QString endpointName(const QString& className, const QString& windowName);

// Sends (type, bytes) to the window and waits for its answer. False when no such window answers
// within timeoutMs; result receives the window procedure's return value.
bool send(const QString& className, const QString& windowName, std::uint64_t type, const QByteArray& data,
    std::intptr_t* result = nullptr, int timeoutMs = 5000);

} // namespace copydata
