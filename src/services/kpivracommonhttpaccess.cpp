#include "services/kpivracommonhttpaccess.h"

#include "plax/plaxproduct.h"
#include "services/khttpaccessencryptapicontent.h"
#include "services/kpivrahttpsettings.h"

#include <QDateTime>
#include <QMetaObject>
#include <QNetworkRequest>

#include <zlib.h>

#include <climits>
#include <cstring>

namespace {

// Deflate data of text usually inflates to less than 8 times its size.
const qint64 kUsualRatio = 8;
const qint64 kSmallestGuess = 64 * 1024;
// The most a QByteArray holds, with room for Qt's own header.
const qint64 kLargestResult = INT_MAX - 64;

qint64 inflatedSizeGuess(int bodySize)
{
    return qMax(static_cast<qint64>(bodySize) * kUsualRatio, kSmallestGuess);
}

void registerMetaTypeOnce()
{
    static const int id = qRegisterMetaType<KPivraCommonHttpAccess*>("KPivraCommonHttpAccess*");
    Q_UNUSED(id)
}

} // namespace

KPivraCommonHttpAccess::KPivraCommonHttpAccess(
    QNetworkReply* reply_, const QString& callback, const QString& type, int timeout_)
    : reply(reply_)
    , m_callback(callback)
    , m_type(type)
    , m_limits(KPivraHttpSettings::exchangeLimits())
    // 0 (or less) is the default limit, never no limit: a stalled server must not hold the caller.
    , timeout(timeout_ > 0 ? timeout_ : m_limits.defaultTimeoutMs)
    , method(QStringLiteral("get"))
{
    registerMetaTypeOnce();
    if (reply_) {
        if (plax::product::isHttpsSecurityBypass())
            reply_->ignoreSslErrors();
        connect(reply_, &QNetworkReply::finished, this, &KPivraCommonHttpAccess::onDone);
        connect(reply_, &QNetworkReply::errorOccurred, this, &KPivraCommonHttpAccess::onError);
        connect(reply_, &QNetworkReply::readyRead, this, &KPivraCommonHttpAccess::checkBodySize);
        // A reply that finished before it was handed over emits nothing more.
        if (reply_->isFinished()) {
            if (reply_->error() != QNetworkReply::NoError)
                QMetaObject::invokeMethod(
                    this, [this, code = reply_->error()]() { onError(code); }, Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(this, &KPivraCommonHttpAccess::onDone, Qt::QueuedConnection);
        }
    }
    timer.setInterval(timeout);
    timer.setSingleShot(true);
    startMs = QDateTime::currentMSecsSinceEpoch();
}

KPivraCommonHttpAccess::~KPivraCommonHttpAccess()
{
    if (reply) {
        // Inside one of its own signals (a report handler releasing the exchange) a reply must
        // outlive the emission; a finished one released later goes at once, sparing the event loop
        // a round per exchange.
        reply->disconnect();
        if (reply->isFinished() && m_replySignalDepth == 0) {
            delete reply.data();
        } else {
            if (reply->isRunning())
                reply->abort();
            reply->deleteLater();
        }
    }
    if (encryptContent)
        encryptContent->deleteLater();
}

KPivraCommonHttpAccess::ReplySignalScope::ReplySignalScope(KPivraCommonHttpAccess* access_)
    : access(access_)
{
    ++access_->m_replySignalDepth;
}

KPivraCommonHttpAccess::ReplySignalScope::~ReplySignalScope()
{
    if (access)
        --access->m_replySignalDepth;
}

void KPivraCommonHttpAccess::go()
{
    if (notified)
        return;
    connect(&timer, &QTimer::timeout, this, &KPivraCommonHttpAccess::onTimeout, Qt::UniqueConnection);
    timer.start();
}

const QString& KPivraCommonHttpAccess::callback() const
{
    return m_callback;
}

const QString& KPivraCommonHttpAccess::type() const
{
    return m_type;
}

const QByteArray& KPivraCommonHttpAccess::rawResult() const
{
    return m_rawResult;
}

QString KPivraCommonHttpAccess::result() const
{
    const int zero = m_rawResult.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? m_rawResult : m_rawResult.left(zero));
}

bool KPivraCommonHttpAccess::isTimeout() const
{
    return m_isTimeout;
}

bool KPivraCommonHttpAccess::isNetworkError() const
{
    return m_isNetworkError;
}

QNetworkReply::NetworkError KPivraCommonHttpAccess::networkErrorCode() const
{
    return static_cast<QNetworkReply::NetworkError>(errorCode);
}

qint64 KPivraCommonHttpAccess::getAccessTime() const
{
    return elapsedMs;
}

QString KPivraCommonHttpAccess::getTimeStamp() const
{
    return QString::number(startMs);
}

QString KPivraCommonHttpAccess::getEndTimeStamp() const
{
    return QString::number(startMs + elapsedMs);
}

QString KPivraCommonHttpAccess::getHttpMethod() const
{
    return method;
}

void KPivraCommonHttpAccess::setHttpMethod(const QString& method_)
{
    method = method_;
}

QString KPivraCommonHttpAccess::getUrl() const
{
    return url.toString();
}

int KPivraCommonHttpAccess::getHttpStatusCode() const
{
    if (!reply)
        return -1;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : -1;
}

QString KPivraCommonHttpAccess::getHttpReason() const
{
    if (!reply)
        return QStringLiteral("reply null");
    return reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
}

QString KPivraCommonHttpAccess::errorString() const
{
    return reply ? reply->errorString() : QString();
}

void KPivraCommonHttpAccess::setEncryptContent(KHttpAccessEncryptApiContent* content)
{
    if (encryptContent && encryptContent != content)
        encryptContent->deleteLater();
    encryptContent = content;
}

KHttpAccessEncryptApiContent* KPivraCommonHttpAccess::getEncryptContent() const
{
    return encryptContent.data();
}

QNetworkReply* KPivraCommonHttpAccess::networkReply() const
{
    return reply.data();
}

QByteArray KPivraCommonHttpAccess::takeUnreadBody(QNetworkReply& reply_)
{
    return reply_.readAll();
}

void KPivraCommonHttpAccess::disconnectSlot()
{
    disconnect(&timer, &QTimer::timeout, this, &KPivraCommonHttpAccess::onTimeout);
    if (reply) {
        disconnect(reply, &QNetworkReply::finished, this, &KPivraCommonHttpAccess::onDone);
        disconnect(reply, &QNetworkReply::errorOccurred, this, &KPivraCommonHttpAccess::onError);
        disconnect(reply, &QNetworkReply::readyRead, this, &KPivraCommonHttpAccess::checkBodySize);
    }
}

void KPivraCommonHttpAccess::onDone()
{
    if (notified)
        return;
    const ReplySignalScope scope(this);
    disconnectSlot();
    if (reply) {
        m_rawResult = takeUnreadBody(*reply);
        const QByteArray encoding = reply->rawHeader("content-encoding");
        if (QString::fromUtf8(encoding).compare(QLatin1String("deflate"), Qt::CaseInsensitive) == 0) {
            QByteArray inflated;
            if (inflateBody(m_rawResult, inflated, m_limits.maxInflatedSize))
                m_rawResult = inflated;
        }
    }
    notify();
}

void KPivraCommonHttpAccess::onError(QNetworkReply::NetworkError code)
{
    if (notified)
        return;
    const ReplySignalScope scope(this);
    disconnectSlot();
    m_isNetworkError = true;
    errorCode = code;
    if (reply)
        m_rawResult = takeUnreadBody(*reply);
    notify();
}

void KPivraCommonHttpAccess::onTimeout()
{
    if (notified)
        return;
    disconnectSlot();
    m_isTimeout = true;
    errorCode = QNetworkReply::TimeoutError;
    notify();
}

void KPivraCommonHttpAccess::checkBodySize()
{
    // Unread bytes pile up in the reply; a reply past the limit is cut off and fails.
    const ReplySignalScope scope(this);
    if (reply && reply->bytesAvailable() > m_limits.maxBodySize)
        reply->abort();
}

void KPivraCommonHttpAccess::notify()
{
    if (notified)
        return;
    elapsedMs = QDateTime::currentMSecsSinceEpoch() - startMs;
    if (reply)
        url = reply->url();
    notified = true;
    emit done(this);
}

bool KPivraCommonHttpAccess::inflateBody(const QByteArray& body, QByteArray& out, qint64 maxSize)
{
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    auto* const input = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    stream.next_in = input;
    stream.avail_in = static_cast<uInt>(body.size());
    if (inflateInit_(&stream, "1.3.1", static_cast<int>(sizeof(z_stream))) != Z_OK)
        return false;

    // Output goes straight into the result, sized once for what such a body usually gives and doubled
    // only when it gives more. One byte past the limit tells a result of exactly maxSize bytes from a
    // longer one.
    const qint64 limit = qMin(maxSize, kLargestResult) + 1;
    QByteArray result(static_cast<int>(qMin(limit, inflatedSizeGuess(body.size()))), Qt::Uninitialized);
    qint64 produced = 0;
    auto nextOutput = [&]() {
        if (produced == result.size() && result.size() < limit)
            result.resize(static_cast<int>(qMin(limit, 2 * static_cast<qint64>(result.size()))));
        stream.next_out = reinterpret_cast<Bytef*>(result.data()) + produced;
        stream.avail_out = static_cast<uInt>(result.size() - produced);
    };
    bool retried = false;
    bool ok = false;
    for (;;) {
        nextOutput();
        const uInt room = stream.avail_out;
        const int code = inflate(&stream, Z_NO_FLUSH);
        produced += room - stream.avail_out;
        if (produced > maxSize)
            break;
        if (code == Z_STREAM_END) {
            ok = true;
            break;
        }
        if (code == Z_OK)
            continue;
        if (code == Z_BUF_ERROR) {
            // A stream without its trailer, or cut short, ends here.
            ok = stream.avail_in == 0 && stream.avail_out == room && room > 0;
            break;
        }
        if (code == Z_DATA_ERROR && !retried) {
            // No zlib header: read the body as raw deflate data behind a header of our own.
            retried = true;
            inflateReset(&stream);
            Bytef header[2] = { 0x78, 0x01 };
            stream.next_in = header;
            stream.avail_in = 2;
            nextOutput();
            if (inflate(&stream, Z_NO_FLUSH) != Z_OK)
                break;
            stream.next_in = input;
            stream.avail_in = static_cast<uInt>(body.size());
            continue;
        }
        break;
    }
    inflateEnd(&stream);
    if (!ok)
        return false;
    if (produced == 0) {
        out = QByteArray();
        return true;
    }
    result.resize(static_cast<int>(produced));
    // Hands back the unused end; a shrinking reallocation leaves the bytes where they are.
    result.squeeze();
    out = result;
    return true;
}
