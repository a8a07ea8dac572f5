#pragma once

#include <QString>
#include <QVariantMap>

// The suite's privilege resources.
class KPrivilegeResource {
public:
    // Queries the privilege configuration a channel offers when the user lacks a privilege; the answer
    // goes to the suite's own listeners.
    static void getInsufficientSelvoConfig(const QString& channelCode, const QString& from,
        const QVariantMap& extraData, bool noCache, int timeOut, const QVariantMap& extra, bool async);
};
