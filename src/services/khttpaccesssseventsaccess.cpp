#include "services/khttpaccesssseventsaccess.h"

#include "base/klogtags.h"
#include "services/kpivrahttpsettings.h"

#include "qlolite/kxloggerlite.h"

#include <cstring>

namespace {

// Bytes taken from the reply per step: small enough that a step's bytes are still in the first-level
// cache when its lines are looked at, and the held bytes in reused heap memory; large enough that a
// step costs little beside the bytes.
const qint64 kReadStep = 16 * 1024;
// Whatever the setting says, no longer line is kept: the held bytes (up to twice a line, plus one
// step) must fit a QByteArray.
const qint64 kLongestLine = 1 << 28;

QString textUpToFirstZero(const char* bytes, int length, bool mayHoldZero)
{
    const void* zero = mayHoldZero ? std::memchr(bytes, 0, static_cast<size_t>(length)) : nullptr;
    return QString::fromUtf8(bytes, zero ? static_cast<int>(static_cast<const char*>(zero) - bytes) : length);
}

void warnLongLine(qint64 maxLine)
{
    KxLoggerLite::writeWarning(
        pivra::logtag::eventStream, QStringLiteral("event line over %1 bytes dropped").arg(maxLine));
}

} // namespace

KHttpAccessSSEventsAccess::KHttpAccessSSEventsAccess(
    QStringList& events_, QNetworkReply* reply, const QString& callback, const QString& type, int timeout)
    : KPivraCommonHttpAccess(reply, callback, type, timeout)
    , events(&events_)
    , m_maxLine(qMin(KPivraHttpSettings::maxEventLineLength(), kLongestLine))
{
    if (reply)
        connect(reply, &QNetworkReply::readyRead, this, &KHttpAccessSSEventsAccess::onSSEEvent);
}

KHttpAccessSSEventsAccess::~KHttpAccessSSEventsAccess() = default;

QByteArray KHttpAccessSSEventsAccess::takeUnreadBody(QNetworkReply& reply)
{
    QByteArray rest = m_pending.mid(m_pendingStart);
    m_pending.clear();
    m_pendingStart = m_scanFrom = 0;
    m_zeroHeld = false;
    return rest + reply.readAll();
}

void KHttpAccessSSEventsAccess::onSSEEvent()
{
    auto* source = qobject_cast<QNetworkReply*>(sender());
    if (!source)
        return;
    const ReplySignalScope scope(this);
    QStringList found;
    for (;;) {
        const qint64 wanted = qMin(source->bytesAvailable(), kReadStep);
        if (wanted <= 0)
            break;
        // The bytes before the incomplete line are done with; moving the line down only once it is
        // at most half of what is held keeps the moves linear in the stream's length.
        if (m_pendingStart > 0 && m_pendingStart >= m_pending.size() - m_pendingStart) {
            m_pending.remove(0, m_pendingStart);
            m_scanFrom -= m_pendingStart;
            m_pendingStart = 0;
        }
        const int held = m_pending.size();
        m_pending.resize(held + static_cast<int>(wanted));
        const qint64 got = source->read(m_pending.data() + held, wanted);
        m_pending.resize(held + static_cast<int>(qMax<qint64>(got, 0)));
        if (got <= 0)
            break;
        // Zero bytes are rare: one look at what came spares a search in every line.
        if (!m_zeroHeld)
            m_zeroHeld = std::memchr(m_pending.constData() + held, 0, static_cast<size_t>(got)) != nullptr;

        // Each line is looked at once: the search for line ends goes on where the last one stopped.
        const char* const bytes = m_pending.constData();
        const int end = m_pending.size();
        int lineStart = m_pendingStart;
        while (const void* lineEndAt = std::memchr(bytes + m_scanFrom, '\n', static_cast<size_t>(end - m_scanFrom))) {
            const int lineEnd = static_cast<int>(static_cast<const char*>(lineEndAt) - bytes) + 1;
            const qint64 length = lineEnd - lineStart;
            if (m_skippingLongLine) {
                m_skippingLongLine = false;
            } else if (length > m_maxLine) {
                warnLongLine(m_maxLine);
            } else if (length >= 5 && std::memcmp(bytes + lineStart, "data:", 5) == 0) {
                found.append(textUpToFirstZero(bytes + lineStart + 5, static_cast<int>(length - 5), m_zeroHeld));
            }
            lineStart = m_scanFrom = lineEnd;
        }
        m_scanFrom = end;
        // An incomplete line already past the limit can never be kept: drop what came of it.
        if (m_skippingLongLine || end - lineStart > m_maxLine) {
            if (!m_skippingLongLine)
                warnLongLine(m_maxLine);
            m_skippingLongLine = true;
            lineStart = end;
        }
        m_pendingStart = lineStart;
        if (m_pendingStart == end) {
            m_pending.clear();
            m_pendingStart = m_scanFrom = 0;
            m_zeroHeld = false;
        }
    }
    if (found.isEmpty())
        return;
    events->append(found);
    emit ssEvent(found);
}
