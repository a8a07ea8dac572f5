#include "qlolite/kxwebviewasynjsobject.h"

#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QHash>
#include <QMetaMethod>
#include <QPair>
#include <QRegularExpression>
#include <QTimer>

#include <exception>

namespace {

const char* const kTag = "KxWebViewAsynJSObject";

void setError(KxWebViewJSContext& ctx, const QString& message)
{
    ctx.result()[g_str_callstatus] = g_str_error;
    ctx.result()[g_str_errormsg] = message.toStdString();
}

constexpr int kLoggedNameLength = 64;

// Answers ctx with an error and logs the refusal with the method name when it is known.
void refuse(KxWebViewJSContext& ctx, const QString& message)
{
    setError(ctx, message);
    const QString method = ctx.method().left(kLoggedNameLength);
    KxLoggerLite::writeWarning(QString::fromLatin1(kTag),
        QStringLiteral("call %1 (%2) refused: %3")
            .arg(ctx.callId())
            .arg(method.isEmpty() ? QStringLiteral("no method") : method, message));
}

bool isIdentifier(const QString& name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'))
            return false;
    }
    return true;
}

// True when slot is "method(KxWebViewJSContext&)".
bool isContextSlot(const QMetaMethod& slot, const QString& method)
{
    static const char suffix[] = "(KxWebViewJSContext&)";
    const QByteArray signature = slot.methodSignature();
    const int length = method.size();
    return slot.methodType() == QMetaMethod::Slot && signature.size() == length + int(sizeof suffix - 1)
        && signature.endsWith(suffix) && QLatin1String(signature.constData(), length) == method;
}

// The index of class meta's slot "method(KxWebViewJSContext&)", or -1. Slots found are kept by
// class and name (GUI thread only, as the objects).
int contextSlotIndex(const QMetaObject* meta, const QString& method)
{
    static QHash<QPair<const QMetaObject*, QString>, int> cache;
    const QPair<const QMetaObject*, QString> key(meta, method);
    const auto found = cache.constFind(key);
    // A class's meta-object may go with its library and another take its address: check it.
    if (found != cache.constEnd() && found.value() < meta->methodCount()
        && isContextSlot(meta->method(found.value()), method))
        return found.value();
    const QByteArray signature = method.toLatin1() + "(KxWebViewJSContext&)";
    const int index = meta->indexOfMethod(signature.constData());
    if (index < 0 || meta->method(index).methodType() != QMetaMethod::Slot)
        return -1;
    if (cache.size() >= 4096)
        cache.clear();
    cache.insert(key, index);
    return index;
}

} // namespace

KxWebViewAsynJSObject::KxWebViewAsynJSObject(KxWebViewContainer* container)
    : KxWebViewJSApiHandler(container, this)
    , m_container(container)
{
    if (container)
        container->bindJsObject(this);
}

KxWebViewAsynJSObject::~KxWebViewAsynJSObject()
{
    if (m_container)
        m_container->unbindJsObject(this);
}

KxWebViewContainer* KxWebViewAsynJSObject::webViewContainer() const
{
    return m_container.data();
}

void KxWebViewAsynJSObject::detachContainer()
{
    m_container = nullptr;
}

void KxWebViewAsynJSObject::fromJSAsynCall(const QString& callText, qint64 callId)
{
    // A method may run a nested event loop in which this object is deleted.
    const QPointer<KxWebViewAsynJSObject> self(this);
    const KxWebViewJSContext ctx = handleMethod(callText, callId);
    if (self)
        answerToPage(ctx);
}

void KxWebViewAsynJSObject::fromJSAsynCallBase64(const QString& base64CallText)
{
    const QByteArray decoded
        = QByteArray::fromBase64(base64CallText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.isEmpty() && !base64CallText.isEmpty()) {
        KxWebViewJSContext ctx;
        setError(ctx, QStringLiteral("invalid call: not base64"));
        answerToPage(ctx);
        return;
    }
    fromJSAsynCall(QString::fromUtf8(decoded));
}

void KxWebViewAsynJSObject::queueJSAsynCall(const QString& callText)
{
    m_queue.enqueue(callText);
    if (m_queue.size() == 1)
        QTimer::singleShot(0, this, &KxWebViewAsynJSObject::processQueue);
}

void KxWebViewAsynJSObject::processQueue()
{
    const QPointer<KxWebViewAsynJSObject> self(this);
    while (self && !m_queue.isEmpty())
        fromJSAsynCall(m_queue.dequeue());
}

KxWebViewJSContext KxWebViewAsynJSObject::handleMethod(const QString& callText, qint64 callId)
{
    KxWebViewJSContext ctx;
    if (callText.size() > MaxCallTextLength) {
        ctx.setCallId(callId);
        refuse(ctx, QStringLiteral("invalid call: call too large"));
        return ctx;
    }
    const bool parsed = ctx.parse(callText);
    if (callId >= 0)
        ctx.setCallId(callId);
    if (!parsed) {
        refuse(ctx, QStringLiteral("invalid call: ") + ctx.errorText());
        return ctx;
    }
    ctx.setDocument(m_container ? m_container->currentDocument() : QString());
    const QString name = ctx.method();
    const QPair<QString, KxWebViewJSApiHandler*> found = findHandler(name);
    QObject* target = found.second ? static_cast<QObject*>(found.second) : this;
    const DocumentScope scope(this, ctx.document());
    try {
        if (!doCallFunction(target, found.first, ctx))
            refuse(ctx, QStringLiteral("method not found: ") + name.left(kLoggedNameLength));
    } catch (const std::exception& e) {
        // A slot that reads a value of the wrong type from the page throws; the page gets an error.
        ctx.result() = Json::Value(Json::objectValue);
        refuse(ctx, QStringLiteral("call failed: ") + QString::fromUtf8(e.what()).left(kLoggedNameLength * 4));
    } catch (...) {
        ctx.result() = Json::Value(Json::objectValue);
        refuse(ctx, QStringLiteral("call failed"));
    }
    return ctx;
}

bool KxWebViewAsynJSObject::doCallFunction(QObject* target, const QString& method, KxWebViewJSContext& ctx)
{
    if (!target || !isIdentifier(method))
        return false;
    const QMetaObject* meta = target->metaObject();
    const int index = contextSlotIndex(meta, method);
    if (index < 0)
        return false;
    // The slot is known to take exactly the context: called directly, as a direct invoke would.
    void* arguments[] = { nullptr, &ctx };
    QMetaObject::metacall(target, QMetaObject::InvokeMetaMethod, index, arguments);
    return true;
}

bool KxWebViewAsynJSObject::callbackToJS(const QString& name, const QString& jsonText, bool)
{
    if (!isValidFunctionName(name)) {
        KxLoggerLite::writeWarning(
            QString::fromLatin1(kTag), QStringLiteral("refused page function name: ") + name.left(64));
        return false;
    }
    if (!m_container)
        return false;
    m_container->sendToPage({ KxPageMessage::Callback, -1, name, jsonText, m_document });
    return true;
}

bool KxWebViewAsynJSObject::callbackToJSRaw(const QString& name, const QString& text)
{
    if (!isValidFunctionName(name)) {
        KxLoggerLite::writeWarning(
            QString::fromLatin1(kTag), QStringLiteral("refused page function name: ") + name.left(64));
        return false;
    }
    if (!m_container)
        return false;
    m_container->sendToPage({ KxPageMessage::RawCallback, -1, name, text, m_document });
    return true;
}

void KxWebViewAsynJSObject::publishResult(const KxWebViewJSContext& ctx)
{
    if (!m_container)
        return;
    const QString callback = ctx.callback();
    if (!callback.isEmpty() && !isValidFunctionName(callback)) {
        KxLoggerLite::writeWarning(
            QString::fromLatin1(kTag), QStringLiteral("refused page function name: ") + callback.left(64));
        return;
    }
    const QString document = ctx.document().isEmpty() ? m_document : ctx.document();
    m_container->sendToPage({ KxPageMessage::Published, ctx.callId(), callback, ctx.resultText(), document });
}

void KxWebViewAsynJSObject::answerToPage(const KxWebViewJSContext& ctx)
{
    if (m_container)
        m_container->sendToPage({ KxPageMessage::Result, ctx.callId(), QString(), ctx.resultText(), ctx.document() });
}

QString KxWebViewAsynJSObject::callDocument() const
{
    return m_document;
}

KxWebViewAsynJSObject::DocumentScope::DocumentScope(KxWebViewAsynJSObject* object, const QString& document)
    : m_object(object)
{
    if (object) {
        m_previous = object->m_document;
        object->m_document = document;
    }
}

KxWebViewAsynJSObject::DocumentScope::~DocumentScope()
{
    if (m_object)
        m_object->m_document = m_previous;
}

bool KxWebViewAsynJSObject::isValidFunctionName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*(\\.[A-Za-z_$][A-Za-z0-9_$]*)*$"));
    return name.size() <= 256 && re.match(name).hasMatch();
}
