#include "services/khttpaccesssseventsaccess.h"

#include "services/kpivrahttpsettings.h"

#include "qlolite/kxloggerlite.h"

#include <cstring>

namespace {

QString textUpToFirstZero(const char* bytes, int length)
{
    const void* zero = std::memchr(bytes, 0, static_cast<size_t>(length));
    return QString::fromUtf8(bytes, zero ? static_cast<int>(static_cast<const char*>(zero) - bytes) : length);
}

void warnLongLine(qint64 maxLine)
{
    KxLoggerLite::writeWarning(
        QStringLiteral("KHttpAccessSSEventsAccess"), QStringLiteral("event line over %1 bytes dropped").arg(maxLine));
}

} // namespace

KHttpAccessSSEventsAccess::KHttpAccessSSEventsAccess(
    QStringList& events_, QNetworkReply* reply, const QString& callback, const QString& type, int timeout)
    : KPivraCommonHttpAccess(reply, callback, type, timeout)
    , events(&events_)
{
    if (reply)
        connect(reply, &QNetworkReply::readyRead, this, &KHttpAccessSSEventsAccess::onSSEEvent);
}

KHttpAccessSSEventsAccess::~KHttpAccessSSEventsAccess() = default;

void KHttpAccessSSEventsAccess::onSSEEvent()
{
    auto* source = qobject_cast<QNetworkReply*>(sender());
    if (!source)
        return;
    const qint64 maxLine = KPivraHttpSettings::maxEventLineLength();
    QStringList found;
    for (;;) {
        if (!source->canReadLine()) {
            // A partial line already past the limit can never be kept: drop what came of it.
            if (skippingLongLine || source->bytesAvailable() > maxLine) {
                if (!skippingLongLine)
                    warnLongLine(maxLine);
                source->skip(source->bytesAvailable());
                skippingLongLine = true;
            }
            break;
        }
        const qint64 capacity = qMin(source->bytesAvailable(), maxLine) + 1;
        if (lineBuffer.size() < capacity)
            lineBuffer.resize(static_cast<int>(capacity));
        const qint64 length = source->readLine(lineBuffer.data(), capacity);
        if (length <= 0)
            break;
        const bool whole = lineBuffer.at(static_cast<int>(length - 1)) == '\n';
        if (skippingLongLine) {
            skippingLongLine = !whole;
            continue;
        }
        if (!whole) {
            warnLongLine(maxLine);
            skippingLongLine = true;
            continue;
        }
        if (length >= 5 && std::memcmp(lineBuffer.constData(), "data:", 5) == 0)
            found.append(textUpToFirstZero(lineBuffer.constData() + 5, static_cast<int>(length - 5)));
    }
    if (found.isEmpty())
        return;
    events->append(found);
    emit ssEvent(found);
}
