#pragma once

#include <thrift/async/TAsyncChannel.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class QTcpSocket;

// A Thrift channel to the host service over TCP with framed messages (a 4-byte big-endian length
// before each message). Replies are matched to calls in order. When the connection fails or
// closes, every call in flight gets its continuation with an empty reply, so readers see a
// transport error instead of waiting forever.
// Lives on the thread that creates it, which must run an event loop. Continuations run there, on a
// later turn of the loop (never inside a call or a socket signal), so one may release the channel;
// the ones still due then do not run.
class KVeskSocketChannel : public apache::thrift::async::TAsyncChannel {
public:
    // Frames above this size close the connection; the call they answer gets an exception reply
    // that says so.
    static constexpr quint32 MaxFrameSize = 16 * 1024 * 1024;

    KVeskSocketChannel(const QString& host, quint16 port);
    ~KVeskSocketChannel() override;

    bool good() const override;
    bool error() const override;
    bool timedOut() const override;

    void sendMessage(const VoidCallback& cob, apache::thrift::transport::TMemoryBuffer* message) override;
    void recvMessage(const VoidCallback& cob, apache::thrift::transport::TMemoryBuffer* message) override;
    void sendAndRecvMessage(const VoidCallback& cob, apache::thrift::transport::TMemoryBuffer* sendBuf,
        apache::thrift::transport::TMemoryBuffer* recvBuf) override;

private:
    struct PendingReply {
        VoidCallback cob;
        apache::thrift::transport::TMemoryBuffer* buffer;
        QByteArray bytes;
    };

    void writeFrame(apache::thrift::transport::TMemoryBuffer* message);
    void onConnected();
    void onReadyRead();
    void fail();
    void scheduleDelivery();
    void deliverReady();

    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_unsent;
    QByteArray m_received;
    // Calls waiting for their reply, in order, and replies due to their continuation.
    QList<PendingReply> m_pending;
    QList<PendingReply> m_ready;
    bool m_error = false;
    bool m_deliveryScheduled = false;
    std::shared_ptr<bool> m_alive;
};
