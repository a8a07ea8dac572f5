#pragma once

#include <QString>
#include <QVariantMap>

// Reports of app launches as the telemetry event "vas_apprun_monitor".

// The report switch as stored: the plug-in setting "kappmgr"/"isNeedReport", else a device id ending in "4".
bool readNeedReportSetting();
// The switch, read once per process.
bool isNeedReportCached();
// The text of a launch status code; "failed" for an unknown code.
QString appRunStatusText(int code);
// Reports one step of the session kept in session (keys "app_id", "sessionid", "lastoperation",
// "timestamp") and moves the session forward. Thread: the caller's; session is not locked.
void reportAppRunSession(
    QVariantMap& session, const QString& appId, const QString& operation, const QString& result, const QString& source);
// Reports one step outside any session.
void reportAppRunEvent(const QString& appId, const QString& operation, const QString& result, const QString& source);
