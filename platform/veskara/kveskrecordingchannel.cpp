/*
 * Imitates a transport in memory: sending copies the bytes and completes at once, while receiving
 * parks the callback and buffer until deliverReply() is called.
 */
#include "veskara/kveskrecordingchannel.h"

#include <thrift/transport/TBufferTransports.h>

KVeskRecordingChannel::KVeskRecordingChannel() = default;

KVeskRecordingChannel::~KVeskRecordingChannel() = default;

bool KVeskRecordingChannel::good() const
{
    return true;
}

bool KVeskRecordingChannel::error() const
{
    return false;
}

bool KVeskRecordingChannel::timedOut() const
{
    return false;
}

void KVeskRecordingChannel::sendMessage(const VoidCallback& cob, apache::thrift::transport::TMemoryBuffer* message)
{
    m_sent.push_back(message->getBufferAsString());
    if (cob)
        cob();
}

void KVeskRecordingChannel::recvMessage(const VoidCallback& cob, apache::thrift::transport::TMemoryBuffer* message)
{
    // Only the pointer is kept, so the buffer must stay alive until its reply is delivered.
    m_pending.push_back({ cob, message });
}

std::vector<std::string> KVeskRecordingChannel::sentMessages() const
{
    return m_sent;
}

int KVeskRecordingChannel::pendingReplies() const
{
    return static_cast<int>(m_pending.size());
}

bool KVeskRecordingChannel::deliverReply(const std::string& bytes)
{
    if (m_pending.empty())
        return false;
    // The entry is copied and removed before its callback runs, so a callback that starts another
    // call finds this one already gone from the queue.
    const PendingReply reply = m_pending.front();
    m_pending.erase(m_pending.begin());
    reply.buffer->resetBuffer();
    reply.buffer->write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    if (reply.cob)
        reply.cob();
    return true;
}
