/*
 * Derives a local socket name from a window's two names, then sends one request over it and blocks
 * for one answer. All integers on the wire are little-endian.
 */
#include "win/copydatasender.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QLocalSocket>

#include <unistd.h>

namespace copydata {

QString endpointName(const QString& className, const QString& windowName)
{
    // The separator keeps "ab" with "c" apart from "a" with "bc".
    const QByteArray key = (className + QLatin1Char('\n') + windowName).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(32);
    // The user id keeps users apart when the endpoints of several users share one folder.
    return QStringLiteral("pivra-wnd-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}

bool send(const QString& className, const QString& windowName, std::uint64_t type, const QByteArray& data,
    std::intptr_t* result, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(endpointName(className, windowName));
    // The timeout applies to each wait separately, not to the exchange as a whole.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The header takes 8 + 4 bytes, so 3 bytes of data make a frame of 15.
    out << quint64(type) << quint32(data.size());
    frame.append(data);
    socket.write(frame);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    // The answer may arrive in pieces: after 5 bytes, the next read asks for 3.
    while (answer.size() < 8) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(timeoutMs))
            return false;
        answer.append(socket.read(8 - answer.size()));
    }
    QDataStream in(answer);
    in.setByteOrder(QDataStream::LittleEndian);
    qint64 value = 0;
    in >> value;
    if (result)
        *result = static_cast<std::intptr_t>(value);
    socket.disconnectFromServer();
    return true;
}

} // namespace copydata
