#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace pivrabench {

// Runs the event loop until done() holds, woken by each event rather than polling in sleeps, as a
// host's loop is: what is waited for is handled the moment it comes, and the wait adds no fixed step.
// Gives up after timeoutMs.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&expired] { expired = true; });
    deadline.start(timeoutMs);
    while (!done()) {
        if (expired)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace pivrabench
