#include "services/kpivrawebpageprofiler.h"

#include "base/kclock.h"
#include "base/klogtags.h"
#include "base/kpivrautils.h"
#include "plax/plaxdirs.h"
#include "qlolite/kxloggerlite.h"

namespace {

const QString kEvent = QStringLiteral("pivra_common_webpage_perf");

} // namespace

KPivraWebPageProfiler::KPivraWebPageProfiler(const QString& pageType)
    : pageType(pageType)
{
    createStartMs = KClock::nowMs();
}

void KPivraWebPageProfiler::cefCreateStart()
{
    createStartMs = KClock::nowMs();
    createDoneMs = 0;
}

void KPivraWebPageProfiler::cefCreateDone()
{
    createDoneMs = KClock::nowMs();
    loadStartMs = KClock::nowMs();
    loadDoneMs = 0;
    scriptReadyMs = 0;
    webLoadDoneMs = 0;
}

void KPivraWebPageProfiler::cefLoadStart()
{
    loadStartMs = KClock::nowMs();
    loadDoneMs = 0;
    scriptReadyMs = 0;
    webLoadDoneMs = 0;
}

void KPivraWebPageProfiler::cefLoadDone()
{
    loadDoneMs = KClock::nowMs();
}

void KPivraWebPageProfiler::scriptLoadDone()
{
    if (scriptReadyMs == 0)
        scriptReadyMs = KClock::nowMs();
}

void KPivraWebPageProfiler::webLoadDone()
{
    if (webLoadDoneMs != 0)
        return;
    webLoadDoneMs = KClock::nowMs();
    if (scriptReadyMs == 0)
        scriptReadyMs = webLoadDoneMs;
    QHash<QString, QString> params;
    params.insert(QStringLiteral("load_type"), QStringLiteral("webloadsuc"));
    params.insert(QStringLiteral("cef_time"), elapsed(createStartMs, createDoneMs));
    params.insert(QStringLiteral("webload_time"), elapsed(loadStartMs, loadDoneMs));
    params.insert(QStringLiteral("jsinit_time"), elapsed(loadStartMs, scriptReadyMs));
    params.insert(QStringLiteral("total_time"), elapsed(createStartMs, webLoadDoneMs));
    sendDcInfo(params);
}

void KPivraWebPageProfiler::webLoadFailed(const QString& reason)
{
    QHash<QString, QString> params;
    params.insert(QStringLiteral("load_type"), QStringLiteral("webloadfai"));
    params.insert(QStringLiteral("cef_time"), elapsed(createStartMs, createDoneMs));
    params.insert(QStringLiteral("webload_time"), elapsed(loadStartMs, loadDoneMs));
    params.insert(QStringLiteral("jsinit_time"), elapsed(loadStartMs, scriptReadyMs));
    params.insert(QStringLiteral("total_time"), elapsed(createStartMs, KClock::nowMs()));
    params.insert(QStringLiteral("error_reason"), reason);
    sendDcInfo(params);
}

QString KPivraWebPageProfiler::elapsed(qint64 a, qint64 b)
{
    if (a == 0 || b == 0)
        return QString();
    return QString::number(b - a);
}

void KPivraWebPageProfiler::sendDcInfo(QHash<QString, QString> params)
{
    params.insert(QStringLiteral("version"), QStringLiteral("6.0"));
    params.insert(QStringLiteral("pagetype"), pageType);
    params.insert(QStringLiteral("apptype"), plax::appName().toLower());
    KPivraUtils::postEvent(kEvent, params, 0, 0, 1);
    QString text;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        text += it.key() + QLatin1Char(':') + it.value() + QStringLiteral("; ");
    KxLoggerLite::writeInfo(pivra::logtag::webPageProfiler, text);
}
