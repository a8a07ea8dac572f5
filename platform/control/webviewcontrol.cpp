#include "control/webviewcontrol.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

struct WebViewState {
    QMutex mutex;
    QMap<QString, HeadlessLoadResult> loadResults;
    QList<BrowserCreation> creations;
    QList<WebViewCookieCall> cookieCalls;
    bool jsCoreAvailable = true;
    bool injectorAvailable = true;
    QList<InjectedObjectValue> injected;
    int releases = 0;
    int historyLimit = 0;
};

WebViewState& state()
{
    static WebViewState s;
    return s;
}

} // namespace

void setHeadlessLoadResult(const QString& url, const HeadlessLoadResult& result)
{
    QMutexLocker lock(&state().mutex);
    state().loadResults.insert(url, result);
}

HeadlessLoadResult headlessLoadResult(const QString& url)
{
    QMutexLocker lock(&state().mutex);
    return state().loadResults.value(url);
}

void recordBrowserCreation(const BrowserCreation& creation)
{
    QMutexLocker lock(&state().mutex);
    state().creations.append(creation);
}

QList<BrowserCreation> browserCreations()
{
    QMutexLocker lock(&state().mutex);
    return state().creations;
}

void recordWebViewCookieCall(const WebViewCookieCall& call)
{
    QMutexLocker lock(&state().mutex);
    state().cookieCalls.append(call);
}

QList<WebViewCookieCall> webViewCookieCalls()
{
    QMutexLocker lock(&state().mutex);
    return state().cookieCalls;
}

void setJsCoreAvailable(bool available)
{
    QMutexLocker lock(&state().mutex);
    state().jsCoreAvailable = available;
}

bool jsCoreAvailable()
{
    QMutexLocker lock(&state().mutex);
    return state().jsCoreAvailable;
}

void setNamedObjectInjectorAvailable(bool available)
{
    QMutexLocker lock(&state().mutex);
    state().injectorAvailable = available;
}

bool namedObjectInjectorAvailable()
{
    QMutexLocker lock(&state().mutex);
    return state().injectorAvailable;
}

void recordInjectedObjectValue(const InjectedObjectValue& value)
{
    QMutexLocker lock(&state().mutex);
    state().injected.append(value);
}

QList<InjectedObjectValue> injectedObjectValues()
{
    QMutexLocker lock(&state().mutex);
    return state().injected;
}

void recordInjectorRelease()
{
    QMutexLocker lock(&state().mutex);
    ++state().releases;
}

int injectorReleaseCount()
{
    QMutexLocker lock(&state().mutex);
    return state().releases;
}

void setPageMessageHistoryLimit(int limit)
{
    QMutexLocker lock(&state().mutex);
    state().historyLimit = qMax(0, limit);
}

int pageMessageHistoryLimit()
{
    QMutexLocker lock(&state().mutex);
    return state().historyLimit;
}

void clearWebView()
{
    QMutexLocker lock(&state().mutex);
    state().loadResults.clear();
    state().creations.clear();
    state().cookieCalls.clear();
    state().jsCoreAvailable = true;
    state().injectorAvailable = true;
    state().injected.clear();
    state().releases = 0;
}

} // namespace control
