#pragma once

#include "base/ikpivrauserinfo.h"

#include <QList>
#include <QMap>

// The user-info service: module registrations and listeners.
class StubUserInfo : public IKPivraUserInfo
{
public:
    bool findModule(const QString& moduleName, KPivraUserInfoModule& record) override;
    void registerModule(const KPivraUserInfoModule& record) override;
    void addUserInfoListener(const QString& moduleName, IKUserInfoEvent* listener) override;
    void removeUserInfoListener(IKUserInfoEvent* listener) override;
    void queryUserInfo(const QString& moduleName, QueryCallback onResult, bool forceUpdate) override;

private:
    QMap<QString, KPivraUserInfoModule> m_modules;
    QList<QPair<QString, IKUserInfoEvent*>> m_listeners;
};
