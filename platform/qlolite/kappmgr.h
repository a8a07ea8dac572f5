#pragma once

#include <QSharedPointer>
#include <QString>
#include <QVariant>

class KAppContext;

// One app the suite's app manager knows.
class KAppObj {
public:
    explicit KAppObj(const QString& id);
    QString id() const;
    bool isAvailable() const;
    QVariant value(const QString& key, const QVariant& defaultValue) const;
    QString stringValue(const QString& key, const QString& defaultValue) const;

private:
    QString m_id;
};

// Launches apps.
class KAppRunner {
public:
    bool runApp(const QString& appId, QSharedPointer<KAppContext> context, int first, int second, int third);
};

// The suite's app manager; getInstance() is null when the suite runs without one.
class KAppMgr {
public:
    static KAppMgr* getInstance();
    // The app, or null when unknown. The manager owns it.
    KAppObj* getApp(const QString& appId);
    // The runner, or null when there is none.
    KAppRunner* getAppRunner();
};
