#include "base/kprocessstate.h"

#include "base/ktesthooks.h"

#include <vector>

namespace {

struct Registry {
    QMutex mutex;
    std::vector<std::function<void()>> resets;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void KProcessState::registerReset(std::function<void()> reset)
{
    QMutexLocker lock(&registry().mutex);
    registry().resets.push_back(std::move(reset));
}

void pivra::testhooks::resetProcessState()
{
    std::vector<std::function<void()>> resets;
    {
        QMutexLocker lock(&registry().mutex);
        resets = registry().resets;
    }
    for (const auto& reset : resets)
        reset();
}
