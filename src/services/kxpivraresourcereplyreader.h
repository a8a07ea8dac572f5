#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace apache::thrift::protocol {
class TProtocol;
}
namespace vym::kvesk {
class kveskservicesCobClient;
}

// Reads the host service's reply to applyPivraResource: a message of type reply, named
// "applyPivraResource", carrying the call's sequence id, whose result struct holds the string map
// in field 0. Throws apache::thrift::TApplicationException for an exception reply, a message of
// another type, name or sequence id (read past, so the transport stays in step) and a missing
// result; TProtocolException and TTransportException for malformed or short data, including
// nesting deeper than the protocol's recursion limit. out holds whatever was read when it throws.
// Runs on the thread that owns the protocol.
class KxPivraResourceReplyReader {
public:
    KxPivraResourceReplyReader() = delete;

    // The asynchronous client numbers every call it sends with this id.
    static constexpr int32_t CobClientSequenceId = 0;

    // Reads the reply the client's channel has put into the client's input protocol.
    static void recv_applyPivraResource(
        vym::kvesk::kveskservicesCobClient& client, std::map<std::string, std::string>& out);
    // Drops whatever the client's input holds, so that reading a reply from it now fails with a
    // transport error.
    static void clearInput(vym::kvesk::kveskservicesCobClient& client);
    static void readReply(
        apache::thrift::protocol::TProtocol& in, int32_t expectedSequenceId, std::map<std::string, std::string>& out);
};
