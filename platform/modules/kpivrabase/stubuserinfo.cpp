#include "stubuserinfo.h"

#include "control/userinfocontrol.h"

bool StubUserInfo::findModule(const QString& moduleName, KPivraUserInfoModule& record)
{
    for (const KPivraUserInfoModule& m : control::userInfoRegistrations()) {
        if (m.moduleName == moduleName) {
            record = m;
            return true;
        }
    }
    return false;
}

void StubUserInfo::registerModule(const KPivraUserInfoModule& record)
{
    control::recordUserInfoRegistration(record);
}

void StubUserInfo::addUserInfoListener(const QString& moduleName, IKUserInfoEvent* listener)
{
    control::recordUserInfoListener(moduleName, listener);
}

void StubUserInfo::removeUserInfoListener(IKUserInfoEvent* listener)
{
    control::forgetUserInfoListener(listener);
}

void StubUserInfo::queryUserInfo(const QString& moduleName, QueryCallback onResult, bool forceUpdate)
{
    control::recordUserInfoQuery({ moduleName, forceUpdate, std::move(onResult) });
}
