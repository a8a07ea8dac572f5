#include "stubfpcconfig.h"

#include "control/coreliteconfigcontrol.h"

#include <map>
#include <memory>

StubFpcNotifier* StubFpcNotifier::forGroup(int groupId)
{
    static std::map<int, std::unique_ptr<StubFpcNotifier>> notifiers;
    static const bool installed = [] {
        control::installFpcChangeNotifier(
            [](int group, qint64 value) { emit StubFpcNotifier::forGroup(group)->fpcCombConfigChanged(value, group); });
        return true;
    }();
    Q_UNUSED(installed)
    std::unique_ptr<StubFpcNotifier>& notifier = notifiers[groupId];
    if (!notifier)
        notifier.reset(new StubFpcNotifier);
    return notifier.get();
}
