#include "control/plaxcontrol.h"

#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

struct PlaxState {
    QMutex mutex;
    PlaxValues values;
    std::function<bool(const QString&)> urlCheck;
    std::function<bool(const QString&)> blockedCheck;
};

PlaxState& state()
{
    static PlaxState s;
    return s;
}

} // namespace

PlaxValues plaxValues()
{
    QMutexLocker lock(&state().mutex);
    return state().values;
}

void setPlaxValues(const PlaxValues& values)
{
    QMutexLocker lock(&state().mutex);
    state().values = values;
}

void setUrlCheck(std::function<bool(const QString&)> check)
{
    QMutexLocker lock(&state().mutex);
    state().urlCheck = std::move(check);
}

bool hasUrlCheck()
{
    QMutexLocker lock(&state().mutex);
    return static_cast<bool>(state().urlCheck);
}

bool checkUrl(const QString& url)
{
    std::function<bool(const QString&)> check;
    {
        QMutexLocker lock(&state().mutex);
        check = state().urlCheck;
    }
    return check ? check(url) : true;
}

void setBlockedDownloadPathCheck(std::function<bool(const QString&)> check)
{
    QMutexLocker lock(&state().mutex);
    state().blockedCheck = std::move(check);
}

bool isBlockedDownloadPath(const QString& path)
{
    std::function<bool(const QString&)> check;
    {
        QMutexLocker lock(&state().mutex);
        check = state().blockedCheck;
    }
    return check ? check(path) : false;
}

} // namespace control
