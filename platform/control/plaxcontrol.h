#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

// Switches and configuration values of the runtime library stand-in.
namespace control {

struct PlaxValues {
    QString appName = QStringLiteral("vym");
    bool httpsSecurityBypass = false;
    bool shelllessModeSet = false;
    bool shelllessMode = false;
    QSet<QString> orvixSupport;
    QMap<QString, QString> orvixValues; // "key/field" -> value
    QMap<QString, QVariant> dunqValues;
};

PlaxValues plaxValues();
void setPlaxValues(const PlaxValues& values);

// A predicate that decides the URL check in place of the configured list of schemes and hosts
// (plug-in setting group "ksafe", keys "allowedUrlSchemes" and "allowedUrlHosts"); an empty one
// gives the decision back to the list.
void setUrlCheck(std::function<bool(const QString&)> check);
bool hasUrlCheck();
// The predicate's answer; true without one.
bool checkUrl(const QString& url);

// The blocked-download-folder test; blocks nothing until a test sets a predicate.
void setBlockedDownloadPathCheck(std::function<bool(const QString&)> check);
bool isBlockedDownloadPath(const QString& path);

} // namespace control
