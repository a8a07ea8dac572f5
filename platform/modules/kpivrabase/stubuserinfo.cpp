#include "stubuserinfo.h"

bool StubUserInfo::findModule(const QString& moduleName, KPivraUserInfoModule& record)
{
    if (!m_modules.contains(moduleName))
        return false;
    record = m_modules.value(moduleName);
    return true;
}

void StubUserInfo::registerModule(const KPivraUserInfoModule& record)
{
    m_modules.insert(record.moduleName, record);
}

void StubUserInfo::addUserInfoListener(const QString& moduleName, IKUserInfoEvent* listener)
{
    m_listeners.append({moduleName, listener});
}

void StubUserInfo::removeUserInfoListener(IKUserInfoEvent* listener)
{
    for (int i = m_listeners.size() - 1; i >= 0; --i) {
        if (m_listeners[i].second == listener)
            m_listeners.removeAt(i);
    }
}

void StubUserInfo::queryUserInfo(const QString&, QueryCallback, bool)
{
}
