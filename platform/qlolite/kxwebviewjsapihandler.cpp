/*
 * Routes dotted method names to the handler registered for their prefix and gives handlers a way
 * back to the JavaScript object and its container. Handlers and that object are held as QPointers:
 * a deleted handler is skipped by lookups, though its key stays in the map until replaced or
 * removed.
 */
#include "qlolite/kxwebviewjsapihandler.h"

#include "qlolite/jsonhelper.h"
#include "qlolite/kxwebviewasynjsobject.h"
#include "qlolite/kxwebviewjscontext.h"

KxWebViewJSApiHandler::KxWebViewJSApiHandler(QObject* parent, KxWebViewAsynJSObject* jsObject)
    : QObject(parent)
    , m_jsObject(jsObject)
{
}

KxWebViewJSApiHandler::~KxWebViewJSApiHandler() = default;

void KxWebViewJSApiHandler::initHandlers() { }

bool KxWebViewJSApiHandler::isHandlersValid()
{
    for (const auto& handler : m_handlers) {
        if (handler)
            return true;
    }
    return false;
}

void KxWebViewJSApiHandler::setHandler(const QString& prefix, KxWebViewJSApiHandler* handler)
{
    QString key = prefix;
    // "pivra.util." is stored as "pivra.util", because findHandler checks for the dot itself. A
    // prefix of dots alone ends up empty and is ignored.
    while (key.endsWith(QLatin1Char('.')))
        key.chop(1);
    if (key.isEmpty())
        return;
    if (handler)
        m_handlers.insert(key, handler);
    else
        m_handlers.remove(key);
}

QPair<QString, KxWebViewJSApiHandler*> KxWebViewJSApiHandler::findHandler(const QString& name) const
{
    QString best;
    KxWebViewJSApiHandler* found = nullptr;
    for (auto it = m_handlers.cbegin(); it != m_handlers.cend(); ++it) {
        if (!it.value())
            continue;
        const QString& prefix = it.key();
        // For "pivra.util.open", the prefix "pivra.util" beats "pivra" and leaves "open".
        // "pivra.utility.x" does not match "pivra.util", since the character at index 10 is "i"
        // and not a dot. The size test must come before at(), which needs a valid index.
        if (prefix.size() > best.size() && name.size() > prefix.size() && name.at(prefix.size()) == QLatin1Char('.')
            && name.startsWith(prefix)) {
            best = it.key();
            found = it.value();
        }
    }
    if (!found)
        return { name, nullptr };
    return { name.mid(best.size() + 1), found };
}

QStringList KxWebViewJSApiHandler::handlerPrefixes() const
{
    QStringList prefixes;
    for (auto it = m_handlers.cbegin(); it != m_handlers.cend(); ++it) {
        if (it.value())
            prefixes.append(it.key());
    }
    return prefixes;
}

KxWebViewAsynJSObject* KxWebViewJSApiHandler::jsObject() const
{
    return m_jsObject.data();
}

KxWebViewContainer* KxWebViewJSApiHandler::container() const
{
    return m_jsObject ? m_jsObject->webViewContainer() : nullptr;
}

QVariantMap KxWebViewJSApiHandler::parseContextArgs(KxWebViewJSContext& ctx, bool)
{
    return ConvertJsonHelper::jsonValueToVariantMap(ctx.params());
}
