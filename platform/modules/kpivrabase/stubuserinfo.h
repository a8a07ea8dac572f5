#pragma once

#include "base/ikpivrauserinfo.h"

// The user-info service: registrations, listeners and queries live in control for tests to read
// and answer.
class StubUserInfo : public IKPivraUserInfo {
public:
    bool findModule(const QString& moduleName, KPivraUserInfoModule& record) override;
    void registerModule(const KPivraUserInfoModule& record) override;
    void addUserInfoListener(const QString& moduleName, IKUserInfoEvent* listener) override;
    void removeUserInfoListener(IKUserInfoEvent* listener) override;
    void queryUserInfo(const QString& moduleName, QueryCallback onResult, bool forceUpdate) override;
};
