/*
 * Interface to the user-info service: a module registers under a name, then queries or listens
 * under that name. Queries answer through a callback, listeners through IKUserInfoEvent.
 */
#pragma once

#include "base/ikuserinfoevent.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// One answer of the user-info service.
class IKPivraUserInfoQueryResult {
public:
    virtual ~IKPivraUserInfoQueryResult() = default;
    virtual int errorCode() const = 0; // 0 is success
    virtual QString queryResult() const = 0;
    virtual QVariantMap respInfo() const = 0;
};

// Registration of one module with the user-info service.
struct KPivraUserInfoModule {
    QString moduleName;
    QString displayName;
    QString moduleVersion;
    QString extra;
    QStringList infoKeys;
    QStringList infoUrls;
};

class IKPivraUserInfo {
public:
    using QueryCallback = std::function<void(const IKPivraUserInfoQueryResult* result)>;

    virtual ~IKPivraUserInfo() = default;

    // record is a non-const reference that takes the registration; the bool tells whether there
    // was one.
    virtual bool findModule(const QString& moduleName, KPivraUserInfoModule& record) = 0;
    virtual void registerModule(const KPivraUserInfoModule& record) = 0;
    virtual void addUserInfoListener(const QString& moduleName, IKUserInfoEvent* listener) = 0;
    // Takes the listener alone, without the module name it was added under.
    virtual void removeUserInfoListener(IKUserInfoEvent* listener) = 0;
    virtual void queryUserInfo(const QString& moduleName, QueryCallback onResult, bool forceUpdate) = 0;
};
