#include "jsapi/kpivracommonjsapi.h"

#include "base/ikpivracorelite.h"
#include "base/ikpivrashellthemestylehelper.h"
#include "base/klogtags.h"
#include "base/kpivracorelitelib.h"
#include "base/kpivrautils.h"
#include "base/kprocessstate.h"
#include "coreapp/kcoreapplication.h"
#include "jsapi/handlers/kpivrajsutilhandler.h"
#include "jsapi/pageanswer.h"
#include "qlolite/jsconstants.h"
#include "qlolite/kdrawhelper.h"
#include "qlolite/kprivilegeresource.h"
#include "qlolite/kxlocalstorage.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {

const QString PreviewIdVisibleKey = QStringLiteral("previewIdVisible");

using pageanswer::setError;

// Plug-in settings groups the library keeps its own values in; pages must not read or change them.
bool isLibrarySettingsGroup(const QString& group)
{
    static const QStringList ownGroups = {
        QStringLiteral("kappmgr"),
        QStringLiteral("kuserprofession"),
        QStringLiteral("konlinetaskpane"),
    };
    return group.startsWith(QLatin1String("kpivra")) || ownGroups.contains(group);
}

// The settings group a page names: one plain name (a separator would reach other groups).
bool isPageSettingsGroup(const QString& group)
{
    return !group.contains(QLatin1Char('/')) && !group.contains(QLatin1Char('\\')) && !isLibrarySettingsGroup(group);
}

// Properties that Qt itself acts on.
bool isProtectedProperty(const QString& name)
{
    return name == QLatin1String("objectName") || name.startsWith(QLatin1String("_q_"));
}

// The plug-in settings group (lower-cased) and key a page names. False, with the page answered,
// when either is missing or the group is not open to pages.
bool pageSettingsTarget(KxWebViewJSContext& ctx, const QVariantMap& args, QString& plugin, QString& key)
{
    plugin = args.value(QStringLiteral("plugin")).toString().toLower();
    key = args.value(QStringLiteral("key")).toString();
    if (plugin.isEmpty() || key.isEmpty()) {
        ctx.result()[g_str_callstatus] = g_str_error;
        return false;
    }
    if (!isPageSettingsGroup(plugin)) {
        setError(ctx, QStringLiteral("plugin %1 is not open to pages").arg(plugin));
        return false;
    }
    return true;
}

// The property a page names on the core-lite theme-style object (object null when that is no
// QObject). False when there is nothing to do, or, with the page answered, when the name is refused.
bool themeStyleTarget(KxWebViewJSContext& ctx, const QVariantMap& args, QString& key, QObject*& object)
{
    IKPivraCoreLite* coreLite = getPivraCoreLite();
    IKPivraShellThemeStyleHelper* helper = coreLite ? coreLite->shellThemeStyleHelper() : nullptr;
    key = args.value(QStringLiteral("key")).toString();
    if (!helper || args.isEmpty() || key.isEmpty())
        return false;
    if (isProtectedProperty(key)) {
        setError(ctx, QStringLiteral("property %1 is not open to pages").arg(key));
        return false;
    }
    object = dynamic_cast<QObject*>(helper);
    return true;
}

// Names pages added as dynamic properties of the process-wide theme-style object. Pages may add
// only so many (plug-in setting "commonPropertyMaxNames", group "kpivracommon", default 500), since
// nothing else ever removes them; names the object had before a page set them are not counted.
class PageThemeProperties {
public:
    static PageThemeProperties& instance()
    {
        static KProcessValue<PageThemeProperties> properties;
        return *properties;
    }

    // Sets the property; false, with nothing stored, when it would be one name too many.
    bool set(QObject* object, const QByteArray& name, const QVariant& value)
    {
        if (object != m_object) {
            m_object = object;
            m_added.clear();
        }
        const bool known = m_added.contains(name) || object->metaObject()->indexOfProperty(name.constData()) >= 0
            || object->dynamicPropertyNames().contains(name);
        if (!known) {
            if (!value.isValid())
                return true;
            if (m_added.size() >= maxNames())
                return false;
            m_added.insert(name);
        }
        object->setProperty(name.constData(), value);
        // An invalid value removes a dynamic property, and with it the page's use of the name.
        if (!value.isValid())
            m_added.remove(name);
        return true;
    }

    static int maxNames()
    {
        bool ok = false;
        const int limit
            = KPivraUtils::readSetting(QStringLiteral("kpivracommon"), QStringLiteral("commonPropertyMaxNames"), false)
                  .toInt(&ok);
        return ok && limit >= 0 ? limit : 500;
    }

private:
    QPointer<QObject> m_object;
    QSet<QByteArray> m_added;
};

// Page text on one log line: line breaks, control characters and the escape character itself are
// written as escapes, so that a page cannot start lines of its own.
QString escapedLogText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            escaped += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            escaped += QLatin1String("\\t");
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

// A module group id as an int; false for anything that is no whole number in the int range.
bool toGroupId(const QVariant& value, int& group)
{
    if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min()
            || d > std::numeric_limits<int>::max())
            return false;
        group = static_cast<int>(d);
        return true;
    }
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return false;
    group = static_cast<int>(n);
    return true;
}

} // namespace

void KPivraCommonJsApi::getCurrentSkinName(KxWebViewJSContext& ctx)
{
    ctx.result()["result"] = KDrawHelper::getCurrentSkinNameFromTheme().toStdString();
}

void KPivraCommonJsApi::notifyWebPageInitialed(KxWebViewJSContext&)
{
    emit webPageInitialed();
}

void KPivraCommonJsApi::webLoadFinish(KxWebViewJSContext&)
{
    emit webPageInitialed();
}

void KPivraCommonJsApi::onScriptReady(KxWebViewJSContext&)
{
    emit webScriptReady();
}

void KPivraCommonJsApi::notifyWebPerfCollect(KxWebViewJSContext&)
{
    emit sig_notifyWebPerfCollect();
}

void KPivraCommonJsApi::showWindow(KxWebViewJSContext&)
{
    emit showView();
}

void KPivraCommonJsApi::fileExistWithMD5(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    const QString filePath = args.value(QStringLiteral("filePath")).toString();
    const QString md5 = args.value(QStringLiteral("md5")).toString();
    if (filePath.isEmpty() || md5.isEmpty()) {
        setError(ctx, QStringLiteral("input json invalid. no filePath or md5"));
        return;
    }
    bool exist = false;
    QString fileMd5;
    if (QFileInfo::exists(filePath) && KPivraUtils::fileMd5(filePath, fileMd5))
        exist = fileMd5.compare(md5, Qt::CaseInsensitive) == 0;
    ctx.result()["exist"] = exist;
}

void KPivraCommonJsApi::checkNetworkOnline(KxWebViewJSContext& ctx)
{
    ctx.result()["online"] = 1;
}

void KPivraCommonJsApi::writeLogInfo(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    const QString text = args.value(QStringLiteral("text")).toString();
    if (args.isEmpty() || text.isEmpty())
        return;
    const QString line = QStringLiteral("--XX jscall XX-- ") + escapedLogText(text);
    if (args.value(QStringLiteral("level")).toString() == QLatin1String("error"))
        KxLoggerLite::writeError(pivra::logtag::commonJsApi, line);
    else
        KxLoggerLite::writeInfo(pivra::logtag::commonJsApi, line);
}

void KPivraCommonJsApi::openFontLicenseDlg(KxWebViewJSContext& ctx)
{
    IKPivraCoreLite* coreLite = getPivraCoreLite();
    if (!coreLite)
        return;
    if (m_fontLicenseDialogShown) {
        setError(ctx, QStringLiteral("font license dialog is already shown"));
        return;
    }
    const QString resType = parseContextArgs(ctx).value(QStringLiteral("resType")).toString();
    auto* app = qobject_cast<KCoreApplication*>(QCoreApplication::instance());
    const QPointer<QDialog> dialog
        = coreLite->createFontLicenseDialog(app ? app->dialogParentWidget() : nullptr, resType);
    if (!dialog) {
        setError(ctx, QStringLiteral("font license dialog is not available"));
        return;
    }

    // exec() runs a nested event loop, in which the page may call again or this object may go away.
    const QPointer<KPivraCommonJsApi> self(this);
    m_fontLicenseDialogShown = true;
    const int code = dialog->exec();
    delete dialog.data();
    if (!self)
        return;
    m_fontLicenseDialogShown = false;
    ctx.result()["code"] = code;
}

void KPivraCommonJsApi::getScreenResolution(KxWebViewJSContext& ctx)
{
    setResult(ctx, KPivraUtils::screenInfo(widgetParent()));
}

void KPivraCommonJsApi::getConfig(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    QVariantMap answer { { QStringLiteral("message"), QStringLiteral("error") } };
    const QString key = args.value(QStringLiteral("key")).toString().toLower();
    const QString defaultValue = args.value(QStringLiteral("defaultValue")).toString().toLower();
    if (!args.isEmpty() && !key.isEmpty() && !defaultValue.isEmpty()) {
        answer.insert(QStringLiteral("message"), QStringLiteral("success"));
        answer.insert(QStringLiteral("value"), defaultValue);
    }
    setResult(ctx, answer);
}

void KPivraCommonJsApi::getPluginRegeditValue(KxWebViewJSContext& ctx)
{
    QString plugin;
    QString key;
    if (!pageSettingsTarget(ctx, parseContextArgs(ctx), plugin, key))
        return;
    ctx.result()[g_str_callstatus] = g_str_ok;
    ctx.result()["value"] = KPivraUtils::readSetting(plugin, key, false).toStdString();
}

void KPivraCommonJsApi::setPluginRegeditValue(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    QString plugin;
    QString key;
    if (!pageSettingsTarget(ctx, args, plugin, key))
        return;
    KPivraUtils::writeSetting(plugin, key, args.value(QStringLiteral("value")).toString().toLower(), false);
    ctx.result()[g_str_callstatus] = g_str_ok;
}

void KPivraCommonJsApi::openVeskPluginPage(KxWebViewJSContext& ctx)
{
    if (KPivraJsUtilHandler* handler = pivraUtilHandler())
        handler->openVeskPluginPage(ctx);
}

void KPivraCommonJsApi::localStorageBatchDelete(KxWebViewJSContext& ctx)
{
    const QString key = parseContextArgs(ctx).value(QStringLiteral("key")).toString();
    if (key.isEmpty())
        return;
    if (qlolite::KxLocalStorage* storage = localStorage())
        storage->webStorageBatchDel(key);
}

void KPivraCommonJsApi::localStorageBatchGet(KxWebViewJSContext& ctx)
{
    const QString key = parseContextArgs(ctx).value(QStringLiteral("key")).toString();
    QJsonArray entries;
    qlolite::KxLocalStorage* storage = key.isEmpty() ? nullptr : localStorage();
    QStringList keys;
    QStringList values;
    QStringList stamps;
    if (storage && storage->webStorageBatchGet(key, keys, values, stamps)) {
        for (int i = 0; i < keys.size(); ++i) {
            QJsonObject entry;
            entry.insert(QStringLiteral("key"), keys[i]);
            entry.insert(QStringLiteral("value"), values.value(i));
            entry.insert(QStringLiteral("stamp"), stamps.value(i));
            entries.append(entry);
        }
    }
    setResult(ctx, QVariant(QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact))));
}

void KPivraCommonJsApi::setPreviewIdVisible(KxWebViewJSContext& ctx)
{
    const bool visible = parseContextArgs(ctx).value(QStringLiteral("visible"), false).toBool();
    KPivraUtils::writeSetting(
        getModuleName(), PreviewIdVisibleKey, visible ? QStringLiteral("1") : QStringLiteral("0"), true);
    ctx.result()["status"] = g_str_ok;
}

void KPivraCommonJsApi::getPreviewIdVisible(KxWebViewJSContext& ctx)
{
    ctx.result()["visible"]
        = KPivraUtils::readSetting(getModuleName(), PreviewIdVisibleKey, true) == QLatin1String("1");
}

void KPivraCommonJsApi::isSupportPreviewIdChange(KxWebViewJSContext& ctx)
{
    ctx.result()["res"] = true;
}

void KPivraCommonJsApi::isHitABTest(KxWebViewJSContext& ctx)
{
    ctx.result()["devabtest"] = KPivraUtils::isHitSample(false);
}

void KPivraCommonJsApi::getDesktopPath(KxWebViewJSContext& ctx)
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QVariantMap answer;
    answer.insert(QStringLiteral("path"), path);
    answer.insert(QStringLiteral("free"), QStorageInfo(path).bytesAvailable());
    setResult(ctx, answer);
}

void KPivraCommonJsApi::openLocalPath(KxWebViewJSContext& ctx)
{
    const QString path = parseContextArgs(ctx).value(QStringLiteral("path")).toString();
    // Folders only: a file would be run through the desktop's default handler.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir()) {
        ctx.result()["open"] = false;
        setError(ctx, QStringLiteral("path is not an existing folder"));
        return;
    }
    const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(info.absoluteFilePath()));
    ctx.result()["open"] = QDesktopServices::openUrl(url);
}

void KPivraCommonJsApi::setCommonProperty(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    QString key;
    QObject* object = nullptr;
    if (!themeStyleTarget(ctx, args, key, object) || !object)
        return;
    if (!PageThemeProperties::instance().set(object, key.toUtf8(), args.value(QStringLiteral("value"))))
        setError(ctx,
            QStringLiteral("property %1 not set: pages may add at most %2 properties")
                .arg(key)
                .arg(PageThemeProperties::maxNames()));
}

void KPivraCommonJsApi::getCommonProperty(KxWebViewJSContext& ctx)
{
    QString key;
    QObject* object = nullptr;
    if (themeStyleTarget(ctx, parseContextArgs(ctx), key, object))
        setResult(ctx, object ? object->property(key.toUtf8().constData()) : QVariant());
}

void KPivraCommonJsApi::getFpcCombConfig(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (args.isEmpty())
        return;
    QString error;
    int group = 0;
    IKPivraCoreLite* coreLite = getPivraCoreLite();
    if (!toGroupId(args.value(QStringLiteral("moduleGroupId")), group))
        error = QStringLiteral("moduleGroupId is not valid");
    else if (!coreLite)
        error = QStringLiteral("pivraCoreLite is not valid");
    else if (!coreLite->isFpcCombConfigReady())
        error = QStringLiteral("pivraCoreLite fpc init is not finished");
    if (!error.isEmpty()) {
        KxLoggerLite::writeWarning(pivra::logtag::commonJsApi, error);
        setResult(ctx, QVariantMap { { QStringLiteral("msg"), error } });
        return;
    }

    setResult(ctx, coreLite->fpcCombConfig(group).toVariantMap());
    if (args.value(QStringLiteral("addWatch"), false).toBool() && !watchedFpcGroups.contains(group)) {
        watchedFpcGroups.append(group);
        // A watch the library refused is not kept, so that a later call tries again.
        if (!coreLite->watchFpcCombConfig(group, this, "1onFpcCombConfigNotify(qint64, qint64)"))
            watchedFpcGroups.removeAll(group);
    }
}

void KPivraCommonJsApi::onFpcCombConfigNotify(qint64, qint64 moduleGroupId)
{
    if (moduleGroupId < std::numeric_limits<int>::min() || moduleGroupId > std::numeric_limits<int>::max())
        return;
    const int group = static_cast<int>(moduleGroupId);
    IKPivraCoreLite* coreLite = getPivraCoreLite();
    if (!watchedFpcGroups.contains(group) || !coreLite || !coreLite->isFpcCombConfigReady() || !hasPushHandler())
        return;
    const QJsonObject config = coreLite->fpcCombConfig(group);
    if (config.isEmpty())
        return;
    QJsonObject param;
    param.insert(QStringLiteral("params"), config);
    param.insert(QStringLiteral("moduleId"), moduleGroupId);
    QJsonObject message;
    message.insert(QStringLiteral("action"), QStringLiteral("onFpcCombConfigNotify"));
    message.insert(QStringLiteral("param"), param);
    const DocumentScope scope(this, m_pushDocument);
    callbackToJSRaw(pushUIEventHandler, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void KPivraCommonJsApi::getInsufficientSelvoConfig(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (args.isEmpty()) {
        setError(ctx, QStringLiteral("contextArgs is empty"));
        return;
    }
    const QString channelCode = args.value(QStringLiteral("channelCode")).toString();
    if (channelCode.isEmpty()) {
        setError(ctx, QStringLiteral("channelCode is empty"));
        return;
    }
    KPrivilegeResource::getInsufficientSelvoConfig(channelCode, args.value(QStringLiteral("from")).toString(),
        args.value(QStringLiteral("extraData")).toMap(), args.value(QStringLiteral("noCache"), false).toBool(),
        args.value(QStringLiteral("timeOut"), 0).toInt(), QVariantMap(), true);
}

void KPivraCommonJsApi::setDropMenuHeight(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (args.isEmpty()) {
        setError(ctx, QStringLiteral("contextArgs is empty"));
        return;
    }
    const bool normal = args.value(QStringLiteral("bNormal"), true).toBool();
    if (QWidget* host = hostWidget())
        QMetaObject::invokeMethod(host, "setDropMenuHeight", Qt::DirectConnection, Q_ARG(bool, normal));
}

void KPivraCommonJsApi::getDropMenuInfo(KxWebViewJSContext& ctx)
{
    QVariantMap info;
    if (QWidget* host = hostWidget())
        QMetaObject::invokeMethod(
            host, "getDropMenuInfo", Qt::DirectConnection, QGenericArgument("QVariantMap&", &info));
    setResult(ctx, info);
}
