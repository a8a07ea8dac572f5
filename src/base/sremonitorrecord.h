#pragma once

#include <QMap>
#include <QString>

// The record posted to the monitoring entry of the tool plug-in; its layout is shared with that module.
struct SreMonitorRecord {
    QString event;
    QString name;
    QString message;
    QMap<QString, QString> params;
    QString extra1;
    QString extra2;
    qint32 value1 = 0;
    qint32 value2 = 0;
    qint32 value3 = 0;
    qint32 value4 = 0;
};

using SreMonitorPostFunction = void (*)(SreMonitorRecord*);
