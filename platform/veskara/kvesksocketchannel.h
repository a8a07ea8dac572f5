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
// Lives on the thread that creates it, which must run an event loop; continuations run there.
class KVeskSocketChannel : public apache::thrift::async::TAsyncChannel {
public:
    // Frames above this size close the connection.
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
    };

    void writeFrame(apache::thrift::transport::TMemoryBuffer* message);
    void onConnected();
    void onReadyRead();
    void fail();

    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_unsent;
    QByteArray m_received;
    QList<PendingReply> m_pending;
    bool m_error = false;
    // Continuations may release the channel; they check this after each one.
    std::shared_ptr<bool> m_alive;
};
