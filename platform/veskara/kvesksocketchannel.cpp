#include "veskara/kvesksocketchannel.h"

#include <thrift/transport/TBufferTransports.h>

#include <QTcpSocket>
#include <QtEndian>

KVeskSocketChannel::KVeskSocketChannel(const QString& host, quint16 port)
    : m_socket(std::make_unique<QTcpSocket>())
    , m_alive(std::make_shared<bool>(true))
{
    QObject::connect(m_socket.get(), &QTcpSocket::connected, m_socket.get(), [this] { onConnected(); });
    QObject::connect(m_socket.get(), &QTcpSocket::readyRead, m_socket.get(), [this] { onReadyRead(); });
    QObject::connect(m_socket.get(), &QTcpSocket::errorOccurred, m_socket.get(), [this] { fail(); });
    QObject::connect(m_socket.get(), &QTcpSocket::disconnected, m_socket.get(), [this] { fail(); });
    m_socket->connectToHost(host, port);
}

KVeskSocketChannel::~KVeskSocketChannel()
{
    *m_alive = false;
    m_socket->disconnect();
    m_socket->abort();
}

bool KVeskSocketChannel::good() const
{
    return !m_error;
}

bool KVeskSocketChannel::error() const
{
    return m_error;
}

bool KVeskSocketChannel::timedOut() const
{
    return false;
}

void KVeskSocketChannel::sendMessage(const VoidCallback& cob, apache::thrift::transport::TMemoryBuffer* message)
{
    writeFrame(message);
    if (cob)
        cob();
}

void KVeskSocketChannel::recvMessage(const VoidCallback& cob, apache::thrift::transport::TMemoryBuffer* message)
{
    m_pending.append({ cob, message });
    if (m_error)
        fail();
}

void KVeskSocketChannel::sendAndRecvMessage(const VoidCallback& cob, apache::thrift::transport::TMemoryBuffer* sendBuf,
    apache::thrift::transport::TMemoryBuffer* recvBuf)
{
    writeFrame(sendBuf);
    recvMessage(cob, recvBuf);
}

void KVeskSocketChannel::writeFrame(apache::thrift::transport::TMemoryBuffer* message)
{
    if (m_error)
        return;
    // The client reuses its buffer for the next call, so the bytes are taken now.
    const std::string bytes = message->getBufferAsString();
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(bytes.size()), frame.data());
    frame.append(bytes.data(), static_cast<int>(bytes.size()));
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(frame);
    else
        m_unsent.append(frame);
}

void KVeskSocketChannel::onConnected()
{
    if (!m_unsent.isEmpty())
        m_socket->write(m_unsent);
    m_unsent.clear();
}

void KVeskSocketChannel::onReadyRead()
{
    m_received.append(m_socket->readAll());
    const std::weak_ptr<bool> alive = m_alive;
    while (m_received.size() >= 4) {
        const quint32 size = qFromBigEndian<quint32>(m_received.constData());
        if (size > MaxFrameSize) {
            fail();
            return;
        }
        if (static_cast<quint32>(m_received.size()) - 4 < size)
            return;
        if (m_pending.isEmpty()) {
            // A message nobody asked for: the stream can no longer be trusted.
            fail();
            return;
        }
        const PendingReply reply = m_pending.takeFirst();
        reply.buffer->resetBuffer();
        reply.buffer->write(reinterpret_cast<const uint8_t*>(m_received.constData()) + 4, size);
        m_received.remove(0, static_cast<int>(size) + 4);
        if (reply.cob)
            reply.cob();
        if (alive.expired())
            return;
    }
}

void KVeskSocketChannel::fail()
{
    m_error = true;
    m_unsent.clear();
    m_received.clear();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    const std::weak_ptr<bool> alive = m_alive;
    while (!m_pending.isEmpty()) {
        const PendingReply reply = m_pending.takeFirst();
        reply.buffer->resetBuffer();
        if (reply.cob)
            reply.cob();
        if (alive.expired())
            return;
    }
}
