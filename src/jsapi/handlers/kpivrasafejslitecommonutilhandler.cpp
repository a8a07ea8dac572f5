#include "jsapi/handlers/kpivrasafejslitecommonutilhandler.h"

#include "jsapi/handlers/kpivracommonutilhandler.h"
#include "jsapi/pageanswer.h"
#include "plax/plaxdirs.h"
#include "plax/plaxproduct.h"
#include "qlolite/jsconstants.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {

using pageanswer::setError;
using pageanswer::setErrorMessage;
using pageanswer::setErrorMsg;

// The path as the system resolves it, one name at a time, so a link before ".." is followed first;
// empty when a link on the way points nowhere yet, as writing through it would create its target.
QString resolvedPath(const QString& path)
{
    QStringList parts
        = QDir::fromNativeSeparators(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path))
              .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString root = !parts.isEmpty() && parts.first().endsWith(QLatin1Char(':'))
        ? parts.takeFirst() + QLatin1Char('/')
        : QStringLiteral("/");
    QString current = root;
    for (const QString& part : qAsConst(parts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            current = QFileInfo(current).path();
            continue;
        }
        current = current.endsWith(QLatin1Char('/')) ? current + part : current + QLatin1Char('/') + part;
        const QFileInfo info(current);
        if (info.isSymLink() && !info.exists())
            return QString();
        if (info.exists())
            current = info.canonicalFilePath();
    }
    return current;
}

bool liesIn(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = resolvedPath(folder);
    return !root.isEmpty() && (path == root || path.startsWith(root + QLatin1Char('/')));
}

// A restricted page may name a target only in the user's own download and document folders, and in
// none of them that downloads may not reach: the blocked test sees the text, its clean form and the
// path as resolved, so neither "..", "//" nor a link gets past it.
bool isAllowedDownloadTarget(const QString& path)
{
    if (plax::dirs::isDownloadBlockedPath(path))
        return false;
    if (path.isEmpty())
        return true;
    if (QDir::isRelativePath(path))
        return false;
    const QString resolved = resolvedPath(path);
    return !resolved.isEmpty() && !plax::dirs::isDownloadBlockedPath(QDir::cleanPath(path))
        && !plax::dirs::isDownloadBlockedPath(resolved)
        && (liesIn(resolved, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
            || liesIn(resolved, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
}

} // namespace

KPivraSafeJsLiteCommonUtilHandler::KPivraSafeJsLiteCommonUtilHandler(QObject* parent, KxWebViewAsynJSObject* jsObject)
    : KxWebViewJSApiHandler(parent, jsObject)
    , commonUtil(new KPivraCommonUtilHandler(this, jsObject))
{
}

void KPivraSafeJsLiteCommonUtilHandler::canOpenApp(KxWebViewJSContext& ctx)
{
    commonUtil->canOpenApp(ctx);
}

void KPivraSafeJsLiteCommonUtilHandler::openApp(KxWebViewJSContext& ctx)
{
    // A restricted page does not choose the launched app's command line.
    Json::Value params = ctx.params();
    if (params.isObject() && params["appParams"].isObject() && params["appParams"].isMember("cmdLine")) {
        params["appParams"].removeMember("cmdLine");
        KxWebViewJSContext forwarded(ctx.method(), params, ctx.callback());
        forwarded.setCallId(ctx.callId());
        commonUtil->openApp(forwarded);
        ctx.result() = forwarded.result();
        return;
    }
    commonUtil->openApp(ctx);
}

void KPivraSafeJsLiteCommonUtilHandler::isFileExist(KxWebViewJSContext& ctx)
{
    const QString path = parseContextArgs(ctx, true).value(QStringLiteral("path")).toString();
    if (!path.isEmpty() && QFileInfo(path).path() != QLatin1String(".")) {
        setError(ctx, "path must be a file name.");
        return;
    }
    commonUtil->isFileExist(ctx);
}

void KPivraSafeJsLiteCommonUtilHandler::innerOpenUrl(KxWebViewJSContext& ctx)
{
    commonUtil->innerOpenUrl(ctx);
}

void KPivraSafeJsLiteCommonUtilHandler::openUrl(KxWebViewJSContext& ctx)
{
    const QString url = parseContextArgs(ctx, true).value(QStringLiteral("url")).toString();
    if (!url.isEmpty() && plax::ksafe::KProcess::checkUrl(url))
        commonUtil->openUrl(ctx);
}

void KPivraSafeJsLiteCommonUtilHandler::support(KxWebViewJSContext& ctx)
{
    commonUtil->support(ctx);
}

void KPivraSafeJsLiteCommonUtilHandler::getPrivilegeSwitch(KxWebViewJSContext& ctx)
{
    commonUtil->getPrivilegeSwitch(ctx);
}

void KPivraSafeJsLiteCommonUtilHandler::openPivraPage(KxWebViewJSContext& ctx)
{
    commonUtil->openPivraPage(ctx);
}

void KPivraSafeJsLiteCommonUtilHandler::download(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx, true);
    const QString url = args.value(QStringLiteral("url")).toString();
    const QString path = args.value(QStringLiteral("path")).toString();
    if (url.isEmpty() || !plax::ksafe::KProcess::checkUrl(url)) {
        setErrorMsg(ctx, "empty url or is not legal");
        return;
    }
    if (!isAllowedDownloadTarget(path)) {
        setErrorMessage(ctx, "select file is not legal");
        return;
    }
    commonUtil->download(ctx);
}
