/*
 * Writes Thrift messages as frames to a TCP socket and turns incoming frames into replies. Frames
 * written before the connection is up collect in one buffer, which is flushed on connect. A
 * waiting call moves from the pending list to the ready list with its reply bytes, or with none
 * after a failure, and its callback runs from a zero-delay timer. An error is final for the
 * channel: later writes are dropped, and later calls get empty replies.
 */
#include "veskara/kvesksocketchannel.h"

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <QSignalBlocker>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

namespace {

// An exception message naming the size of a reply over the frame limit.
QByteArray tooLargeReply(quint32 size)
{
    auto buffer = std::make_shared<apache::thrift::transport::TMemoryBuffer>();
    apache::thrift::protocol::TBinaryProtocol protocol(buffer);
    const apache::thrift::TApplicationException error(apache::thrift::TApplicationException::PROTOCOL_ERROR,
        "reply of " + std::to_string(size) + " bytes is too large: the frame limit is "
            + std::to_string(KVeskSocketChannel::MaxFrameSize) + " bytes");
    // The call itself is not parsed, so the name is empty and the sequence id 0. Generated Thrift
    // readers test for T_EXCEPTION before they compare the name.
    protocol.writeMessageBegin(std::string(), apache::thrift::protocol::T_EXCEPTION, 0);
    error.write(&protocol);
    protocol.writeMessageEnd();
    const std::string bytes = buffer->getBufferAsString();
    return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace

KVeskSocketChannel::KVeskSocketChannel(const QString& host, quint16 port)
    : m_socket(std::make_unique<QTcpSocket>())
    , m_alive(std::make_shared<bool>(true))
{
    QObject::connect(m_socket.get(), &QTcpSocket::connected, m_socket.get(), [this] { onConnected(); });
    QObject::connect(m_socket.get(), &QTcpSocket::readyRead, m_socket.get(), [this] { onReadyRead(); });
    QObject::connect(m_socket.get(), &QTcpSocket::errorOccurred, m_socket.get(), [this] { fail(); });
    QObject::connect(m_socket.get(), &QTcpSocket::disconnected, m_socket.get(), [this] { fail(); });
    // Started after the signals are connected, so an early failure still reaches fail().
    m_socket->connectToHost(host, port);
}

KVeskSocketChannel::~KVeskSocketChannel()
{
    *m_alive = false;
    // Signals are cut first, because abort() can emit disconnected and would run fail() on an
    // object being destroyed.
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
    // No frame can arrive after a failure, so the call skips the pending list and is queued with
    // empty bytes.
    if (m_error) {
        m_ready.append({ cob, message, QByteArray() });
        scheduleDelivery();
        return;
    }
    m_pending.append({ cob, message, QByteArray() });
}

void KVeskSocketChannel::sendAndRecvMessage(const VoidCallback& cob, apache::thrift::transport::TMemoryBuffer* sendBuf,
    apache::thrift::transport::TMemoryBuffer* recvBuf)
{
    // If an earlier error makes this drop the message, recvMessage() still queues an empty reply,
    // so the call is answered either way.
    writeFrame(sendBuf);
    recvMessage(cob, recvBuf);
}

void KVeskSocketChannel::writeFrame(apache::thrift::transport::TMemoryBuffer* message)
{
    if (m_error)
        return;
    // The client reuses its buffer for the next call, so the bytes are taken now.
    const std::string bytes = message->getBufferAsString();
    // A message of 300 bytes gets the header 00 00 01 2C and makes a frame of 304 bytes.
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
    // TCP keeps no message boundaries, so one read may hold several frames or part of one.
    while (m_received.size() >= 4) {
        const quint32 size = qFromBigEndian<quint32>(m_received.constData());
        // Tested from the header alone, before the body has to be complete; a size of exactly
        // MaxFrameSize passes.
        if (size > MaxFrameSize) {
            // The call it answers learns why, instead of finding an empty reply.
            if (!m_pending.isEmpty()) {
                PendingReply reply = m_pending.takeFirst();
                reply.bytes = tooLargeReply(size);
                m_ready.append(reply);
            }
            // Runs after the oldest call has moved to m_ready, so the calls that fail() appends
            // come behind it.
            fail();
            return;
        }
        // The loop condition keeps the subtraction from wrapping. With size 10, 13 received bytes
        // leave 9, too few, while 14 leave exactly 10.
        if (static_cast<quint32>(m_received.size()) - 4 < size)
            return;
        if (m_pending.isEmpty()) {
            // A message nobody asked for: the stream can no longer be trusted.
            fail();
            return;
        }
        PendingReply reply = m_pending.takeFirst();
        reply.bytes = m_received.mid(4, static_cast<int>(size));
        m_received.remove(0, static_cast<int>(size) + 4);
        m_ready.append(reply);
    }
    scheduleDelivery();
}

void KVeskSocketChannel::fail()
{
    // An error is often followed by disconnected, so this can run twice; the second run finds no
    // pending calls left to move.
    m_error = true;
    m_unsent.clear();
    m_received.clear();
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        // abort() can emit disconnected at once, which would enter fail() again from within
        // itself.
        const QSignalBlocker blocker(m_socket.get());
        m_socket->abort();
    }
    m_ready.append(m_pending);
    m_pending.clear();
    scheduleDelivery();
}

void KVeskSocketChannel::scheduleDelivery()
{
    if (m_ready.isEmpty() || m_deliveryScheduled)
        return;
    m_deliveryScheduled = true;
    // The socket is the timer's context object, so destroying the channel also cancels a delivery
    // still due.
    QTimer::singleShot(0, m_socket.get(), [this] { deliverReady(); });
}

void KVeskSocketChannel::deliverReady()
{
    // Cleared before the callbacks, so one that runs a nested event loop can still have further
    // replies scheduled.
    m_deliveryScheduled = false;
    // Held weakly: a callback may destroy the channel and with it m_alive, and the expired pointer
    // then ends the loop before a member is touched.
    const std::weak_ptr<bool> alive = m_alive;
    while (!m_ready.isEmpty()) {
        // The client reads every reply from the same buffer: fill it just before its reader runs.
        const PendingReply reply = m_ready.takeFirst();
        reply.buffer->resetBuffer();
        reply.buffer->write(
            reinterpret_cast<const uint8_t*>(reply.bytes.constData()), static_cast<uint32_t>(reply.bytes.size()));
        if (reply.cob)
            reply.cob();
        if (alive.expired())
            return;
    }
}
