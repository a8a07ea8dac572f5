/*
 * Serves a network reply from a growing buffer: feed appends and signals, readData copies from a
 * moving position, and end marks the reply finished before signalling it.
 */
#include "support/fedreply.h"

#include <cstring>

namespace pivratest {

FedReply::FedReply()
{
    setOpenMode(QIODevice::ReadOnly);
}

void FedReply::abort() { }

qint64 FedReply::bytesAvailable() const
{
    return m_data.size() - m_pos + QNetworkReply::bytesAvailable();
}

bool FedReply::canReadLine() const
{
    return std::memchr(m_data.constData() + m_pos, '\n', static_cast<size_t>(m_data.size() - m_pos)) != nullptr
        || QNetworkReply::canReadLine();
}

void FedReply::feed(const QByteArray& bytes)
{
    m_data += bytes;
    emit readyRead();
}

void FedReply::end()
{
    setFinished(true);
    emit finished();
}

qint64 FedReply::readData(char* out, qint64 max)
{
    // Once everything fed has been read this is 0, which means nothing yet rather than an error.
    const qint64 n = qMin<qint64>(max, m_data.size() - m_pos);
    std::memcpy(out, m_data.constData() + m_pos, static_cast<size_t>(n));
    m_pos += static_cast<int>(n);
    return n;
}

} // namespace pivratest
