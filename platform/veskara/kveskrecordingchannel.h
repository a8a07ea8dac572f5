#pragma once

#include <thrift/async/TAsyncChannel.h>

#include <string>
#include <vector>

// A Thrift channel that sends nothing: it keeps every message it is given and lets its owner hand
// in the replies, one per call in order. Not thread-safe.
class KVeskRecordingChannel : public apache::thrift::async::TAsyncChannel {
public:
    KVeskRecordingChannel();
    ~KVeskRecordingChannel() override;

    bool good() const override;
    bool error() const override;
    bool timedOut() const override;

    void sendMessage(const VoidCallback& cob, apache::thrift::transport::TMemoryBuffer* message) override;
    void recvMessage(const VoidCallback& cob, apache::thrift::transport::TMemoryBuffer* message) override;

    // The bytes of every message sent, in order.
    std::vector<std::string> sentMessages() const;
    int pendingReplies() const;
    // Puts bytes into the buffer of the oldest call waiting for a reply and runs its continuation.
    // False when no call waits.
    bool deliverReply(const std::string& bytes);

private:
    struct PendingReply {
        VoidCallback cob;
        apache::thrift::transport::TMemoryBuffer* buffer;
    };

    std::vector<std::string> m_sent;
    std::vector<PendingReply> m_pending;
};
