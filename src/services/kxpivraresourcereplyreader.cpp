#include "services/kxpivraresourcereplyreader.h"

#include "veskara/thrift/kveskservices.h"

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TTransport.h>

namespace {

using apache::thrift::TApplicationException;
using apache::thrift::protocol::TProtocol;

const char* const MethodName = "applyPivraResource";

// The generated client keeps the input protocol its channel fills protected; naming the member
// through a derived class is the standard way to reach it without copying the generated code.
struct CobClientInput : vym::kvesk::kveskservicesCobClient {
    static TProtocol* of(vym::kvesk::kveskservicesCobClient& client) { return client.*(&CobClientInput::iprot_); }
};

void endMessage(TProtocol& in)
{
    in.readMessageEnd();
    in.getTransport()->readEnd();
}

[[noreturn]] void skipAndThrow(
    TProtocol& in, TApplicationException::TApplicationExceptionType type, const std::string& what)
{
    in.skip(apache::thrift::protocol::T_STRUCT);
    endMessage(in);
    throw TApplicationException(type, std::string(MethodName) + " failed: " + what);
}

// answered is set once the service's answer to this call (a result, an exception or no result)
// has been read in full.
void readAnswer(TProtocol& in, int32_t expectedSequenceId, std::map<std::string, std::string>& out, bool& answered)
{
    std::string name;
    apache::thrift::protocol::TMessageType type;
    int32_t sequenceId = 0;
    in.readMessageBegin(name, type, sequenceId);

    if (type == apache::thrift::protocol::T_EXCEPTION) {
        TApplicationException error;
        error.read(&in);
        endMessage(in);
        answered = true;
        throw error;
    }
    // A message that is not this call's answer holds no result of ours: reading one from what
    // follows it would take another message's bytes for the result.
    if (type != apache::thrift::protocol::T_REPLY)
        skipAndThrow(in, TApplicationException::INVALID_MESSAGE_TYPE, "invalid message type");
    if (name != MethodName)
        skipAndThrow(in, TApplicationException::WRONG_METHOD_NAME, "wrong method name");
    if (sequenceId != expectedSequenceId)
        skipAndThrow(in, TApplicationException::BAD_SEQUENCE_ID, "out of sequence response");

    vym::kvesk::kveskservices_applyPivraResource_presult result;
    result.success = &out;
    result.read(&in);
    endMessage(in);
    answered = true;

    if (!result.__isset.success)
        throw TApplicationException(TApplicationException::MISSING_RESULT, "applyPivraResource failed: unknown result");
}

} // namespace

void KxPivraResourceReplyReader::recv_applyPivraResource(
    vym::kvesk::kveskservicesCobClient& client, std::map<std::string, std::string>& out)
{
    TProtocol* in = CobClientInput::of(client);
    // The client hears, as from its generated reader, whether the service answered this call
    // (with a result, an exception or no result) or something else came. An exception reply
    // counts as an answer whatever type the service gave it.
    bool answered = false;
    try {
        readAnswer(*in, CobClientSequenceId, out, answered);
    } catch (...) {
        client.completed__(answered);
        throw;
    }
    client.completed__(true);
}

void KxPivraResourceReplyReader::clearInput(vym::kvesk::kveskservicesCobClient& client)
{
    const auto buffer = std::dynamic_pointer_cast<apache::thrift::transport::TMemoryBuffer>(
        CobClientInput::of(client)->getTransport());
    if (buffer)
        buffer->resetBuffer();
}

void KxPivraResourceReplyReader::readReply(
    TProtocol& in, int32_t expectedSequenceId, std::map<std::string, std::string>& out)
{
    bool answered = false;
    readAnswer(in, expectedSequenceId, out, answered);
}
