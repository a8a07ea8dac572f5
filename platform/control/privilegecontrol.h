#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// What the privilege resources stand-in was asked.
namespace control {

struct SelvoConfigQuery {
    QString channelCode;
    QString from;
    QVariantMap extraData;
    bool noCache = false;
    int timeOut = 0;
    QVariantMap extra;
    bool async = false;
};

void recordSelvoConfigQuery(const SelvoConfigQuery& query);
QList<SelvoConfigQuery> selvoConfigQueries();
void clearSelvoConfigQueries();

} // namespace control
