#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace pivrabench {

// Runs the event loop until predicate holds or timeoutMs have passed. The loop sleeps until the
// next event, as a host's does, so that a reply is handled the moment it arrives.
inline bool waitFor(const std::function<bool()>& predicate, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return predicate();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace pivrabench
