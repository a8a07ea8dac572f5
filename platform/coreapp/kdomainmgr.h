#pragma once

#include <QString>

// Base URLs of the store servers by name, read from "<root>/settings/domains.ini" (group "domains"),
// so that every server call can be pointed at a local server.
class KDomainMgr {
public:
    QString getDomainUrl(const QString& name) const;

    // Writes a base URL into the same file.
    static void setDomainUrl(const QString& name, const QString& url);
    static QString settingsFilePath();
};
