#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

// The context of one app launch; held by a QObject-aware QSharedPointer.
class KAppContext : public QObject {
    Q_OBJECT
public:
    explicit KAppContext(QObject* parent = nullptr);

    QString appId;
    QString source;
    QString cmdLine;
    int entrance = 0;
    QPointer<QObject> browser;
    QVariantMap params; // also the app-run tracking map

    // The text form of a request map handed to the host's app runner (compact JSON).
    static QString switchMapToString(const QVariantMap& map);
};
