/*
 * Gives the replacement clock's time when one is set, else the system's; setting an empty function
 * brings system time back.
 */
#include "base/kclock.h"

#include "base/ktesthooks.h"

#include <QDateTime>

namespace {

std::function<qint64()>& nowFunction()
{
    static std::function<qint64()> now;
    return now;
}

} // namespace

qint64 KClock::nowMs()
{
    const std::function<qint64()>& now = nowFunction();
    return now ? now() : QDateTime::currentMSecsSinceEpoch();
}

void pivra::testhooks::setNow(std::function<qint64()> now)
{
    nowFunction() = std::move(now);
}
