#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// Apps the app manager stand-in knows, and the launches it was asked for.
namespace control {

struct AppConfig {
    bool available = true;
    QVariantMap values; // value() and stringValue() answers by key
};

struct AppRun {
    QString appId;
    QList<int> args;
    QString contextAppId;
    QString source;
    QString cmdLine;
    int entrance = 0;
    QVariantMap params;
    bool hasBrowser = false;
};

void setAppManagerAvailable(bool available);
bool appManagerAvailable();
void setAppRunnerAvailable(bool available);
bool appRunnerAvailable();
void addApp(const QString& appId, const AppConfig& config = AppConfig());
bool hasApp(const QString& appId);
AppConfig appConfig(const QString& appId);
// The answer runApp gives (true until set).
void setAppRunResult(bool result);
bool recordAppRun(const AppRun& run);
QList<AppRun> appRuns();
void clearApps();

} // namespace control
