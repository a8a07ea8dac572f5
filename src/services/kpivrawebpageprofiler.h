#pragma once

#include "base/kpivraexport.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

// Times how long a store page takes to come up in a web widget (browser creation, page load, page
// script readiness, the whole) and reports each load as the event "pivra_common_webpage_perf".
// A plain value owned by its widget; GUI thread only. Stamps are milliseconds since the epoch from
// KClock, 0 when not taken.
class PIVRA_EXPORT KPivraWebPageProfiler {
public:
    explicit KPivraWebPageProfiler(const QString& pageType);

    void cefCreateStart();
    // Ends the creation and starts a load cycle.
    void cefCreateDone();
    // Starts a load cycle.
    void cefLoadStart();
    void cefLoadDone();
    // Only the first readiness of a cycle counts.
    void scriptLoadDone();
    // Reports success once per load cycle.
    void webLoadDone();
    // Reports a failure on every call; does not end the cycle.
    void webLoadFailed(const QString& reason);

private:
    static QString elapsed(qint64 a, qint64 b);
    void sendDcInfo(QHash<QString, QString> params);

    qint64 createStartMs = 0;
    qint64 createDoneMs = 0;
    qint64 loadStartMs = 0;
    qint64 loadDoneMs = 0;
    qint64 scriptReadyMs = 0;
    qint64 webLoadDoneMs = 0;
    QString pageType;
};
