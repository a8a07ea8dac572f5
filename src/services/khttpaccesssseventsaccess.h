#pragma once

#include "services/kpivracommonhttpaccess.h"

#include <QStringList>

// An exchange over a server-sent-event stream: while the reply runs, every "data:" line's remainder
// (leading blank and line end kept) is appended to the caller's list and signalled per read. Lines
// longer than the configured limit are dropped. The list must outlive the exchange.
class KHttpAccessSSEventsAccess : public KPivraCommonHttpAccess {
    Q_OBJECT
public:
    KHttpAccessSSEventsAccess(
        QStringList& events, QNetworkReply* reply, const QString& callback, const QString& type, int timeout);
    ~KHttpAccessSSEventsAccess() override;

signals:
    void ssEvent(QStringList events);

private slots:
    void onSSEEvent();

private:
    QStringList* events;
    QByteArray lineBuffer;
    bool skippingLongLine = false;
};
