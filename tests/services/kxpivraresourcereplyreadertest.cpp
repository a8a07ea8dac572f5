#include "services/kxpivraresourcereplyreader.h"

#include "veskara/kveskrecordingchannel.h"
#include "veskara/thrift/kveskservices.h"

#include <gtest/gtest.h>

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TTransportException.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using apache::thrift::TApplicationException;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::transport::TMemoryBuffer;
using apache::thrift::transport::TTransportException;
using namespace apache::thrift::protocol;

using StringMap = std::map<std::string, std::string>;

const std::string Method = "applyPivraResource";

// Writes replies by hand, field by field, the way a host (or a broken host) might.
class ReplyWriter {
public:
    ReplyWriter()
        : buffer(std::make_shared<TMemoryBuffer>())
        , out(buffer)
    {
    }

    void begin(TMessageType type = T_REPLY, const std::string& name = Method, int32_t sequenceId = 0)
    {
        out.writeMessageBegin(name, type, sequenceId);
        out.writeStructBegin("result");
    }
    void end()
    {
        out.writeFieldStop();
        out.writeStructEnd();
        out.writeMessageEnd();
    }
    void mapField(int16_t id, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        out.writeFieldBegin("success", T_MAP, id);
        out.writeMapBegin(T_STRING, T_STRING, static_cast<uint32_t>(entries.size()));
        for (const auto& entry : entries) {
            out.writeString(entry.first);
            out.writeString(entry.second);
        }
        out.writeMapEnd();
        out.writeFieldEnd();
    }
    void stringField(int16_t id, const std::string& value)
    {
        out.writeFieldBegin("other", T_STRING, id);
        out.writeString(value);
        out.writeFieldEnd();
    }
    // A struct field holding depth structs, each inside the one before.
    void nestedStructField(int16_t id, int depth)
    {
        out.writeFieldBegin("nested", T_STRUCT, id);
        for (int i = 0; i < depth; ++i) {
            out.writeStructBegin("level");
            if (i + 1 < depth)
                out.writeFieldBegin("inner", T_STRUCT, 1);
        }
        for (int i = 0; i < depth; ++i) {
            out.writeFieldStop();
            out.writeStructEnd();
            if (i + 1 < depth)
                out.writeFieldEnd();
        }
        out.writeFieldEnd();
    }
    void reply(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        begin();
        mapField(0, entries);
        end();
    }

    std::shared_ptr<TMemoryBuffer> buffer;
    TBinaryProtocol out;
};

enum class Outcome { Map, Application, Protocol, Transport };

struct ReaderCase {
    const char* name;
    std::function<void(ReplyWriter&)> write;
    Outcome outcome;
    StringMap map = {}; // for Outcome::Map
    int errorType = 0; // for Application and Protocol
    std::string message = {}; // for Application, when not empty
};

std::vector<ReaderCase> readerCases()
{
    return {
        { "PlainReply",
            [](ReplyWriter& w) {
                w.reply({ { "code", "0" }, { "msg", "ok" } });
            },
            Outcome::Map, { { "code", "0" }, { "msg", "ok" } } },
        { "EmptyMap", [](ReplyWriter& w) { w.reply({}); }, Outcome::Map, {} },
        { "RepeatedKeyKeepsLastValue",
            [](ReplyWriter& w) {
                w.reply({ { "k", "first" }, { "x", "1" }, { "k", "last" } });
            },
            Outcome::Map, { { "k", "last" }, { "x", "1" } } },
        { "UnknownFieldsAreSkipped",
            [](ReplyWriter& w) {
                w.begin();
                w.stringField(7, "ignored");
                w.nestedStructField(3, 4);
                w.mapField(0, { { "a", "b" } });
                w.stringField(-2, "ignored too");
                w.end();
            },
            Outcome::Map, { { "a", "b" } } },
        { "ExceptionReply",
            [](ReplyWriter& w) {
                w.out.writeMessageBegin(Method, T_EXCEPTION, 0);
                TApplicationException(TApplicationException::INTERNAL_ERROR, "host refused the request").write(&w.out);
                w.out.writeMessageEnd();
            },
            Outcome::Application, {}, TApplicationException::INTERNAL_ERROR, "host refused the request" },
        { "MissingField0",
            [](ReplyWriter& w) {
                w.begin();
                w.stringField(1, "no result here");
                w.end();
            },
            Outcome::Application, {}, TApplicationException::MISSING_RESULT,
            "applyPivraResource failed: unknown result" },
        { "Field0OfAnotherType",
            [](ReplyWriter& w) {
                w.begin();
                w.stringField(0, "not a map");
                w.end();
            },
            Outcome::Application, {}, TApplicationException::MISSING_RESULT,
            "applyPivraResource failed: unknown result" },
        { "MessageOfAnotherType",
            [](ReplyWriter& w) {
                w.begin(T_CALL);
                w.mapField(0, { { "a", "b" } });
                w.end();
            },
            Outcome::Application, {}, TApplicationException::INVALID_MESSAGE_TYPE },
        { "MessageOfAnotherName",
            [](ReplyWriter& w) {
                w.begin(T_REPLY, "applyPivraResourceX");
                w.mapField(0, { { "a", "b" } });
                w.end();
            },
            Outcome::Application, {}, TApplicationException::WRONG_METHOD_NAME },
        { "ReplyToAnotherCall",
            [](ReplyWriter& w) {
                w.begin(T_REPLY, Method, 7);
                w.mapField(0, { { "a", "b" } });
                w.end();
            },
            Outcome::Application, {}, TApplicationException::BAD_SEQUENCE_ID },
        { "NestingDeeperThanTheLimit",
            [](ReplyWriter& w) {
                w.begin();
                w.nestedStructField(1, 100);
                w.mapField(0, { { "a", "b" } });
                w.end();
            },
            Outcome::Protocol, {}, TProtocolException::DEPTH_LIMIT },
        { "MapLongerThanTheReply",
            [](ReplyWriter& w) {
                w.begin();
                w.out.writeFieldBegin("success", T_MAP, 0);
                w.out.writeMapBegin(T_STRING, T_STRING, 1000000);
            },
            Outcome::Transport },
        { "TruncatedReply",
            [](ReplyWriter& w) {
                w.reply({ { "code", "0" } });
                std::string bytes = w.buffer->getBufferAsString();
                bytes.resize(bytes.size() - 5);
                w.buffer->resetBuffer();
                w.buffer->write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
            },
            Outcome::Transport },
        { "NoBytesAtAll", [](ReplyWriter&) {}, Outcome::Transport },
    };
}

class ReplyReaderTest : public testing::TestWithParam<ReaderCase> { };

TEST_P(ReplyReaderTest, ReadsTheMapOrThrows)
{
    const ReaderCase& c = GetParam();
    ReplyWriter writer;
    c.write(writer);
    TBinaryProtocol in(writer.buffer);
    StringMap out { { "stale", "entry" } };

    switch (c.outcome) {
    case Outcome::Map:
        ASSERT_NO_THROW(KxPivraResourceReplyReader::readReply(in, 0, out));
        EXPECT_EQ(out, c.map);
        break;
    case Outcome::Application:
        try {
            KxPivraResourceReplyReader::readReply(in, 0, out);
            FAIL() << "no exception";
        } catch (const TApplicationException& e) {
            EXPECT_EQ(e.getType(), c.errorType) << e.what();
            if (!c.message.empty()) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
        break;
    case Outcome::Protocol:
        try {
            KxPivraResourceReplyReader::readReply(in, 0, out);
            FAIL() << "no exception";
        } catch (const TProtocolException& e) {
            EXPECT_EQ(e.getType(), c.errorType) << e.what();
        }
        break;
    case Outcome::Transport:
        // Short data is reported as a transport or a size error, never read past.
        try {
            KxPivraResourceReplyReader::readReply(in, 0, out);
            FAIL() << "no exception";
        } catch (const TTransportException&) {
        } catch (const TProtocolException&) {
        }
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyReaderTest, testing::ValuesIn(readerCases()),
    [](const testing::TestParamInfo<ReaderCase>& param) { return std::string(param.param.name); });

// A message that is not this call's reply is read past as a whole: its result is not taken, and
// the reply behind it is read intact.
TEST(ReplyReaderStreamTest, ForeignMessageIsReadPastAndTheNextReplyStaysIntact)
{
    ReplyWriter writer;
    writer.begin(T_ONEWAY, Method);
    writer.mapField(0, { { "foreign", "1" } });
    writer.end();
    writer.begin(T_REPLY, "otherMethod");
    writer.mapField(0, { { "foreign", "2" } });
    writer.end();
    writer.reply({ { "own", "3" } });
    TBinaryProtocol in(writer.buffer);

    StringMap out;
    EXPECT_THROW(KxPivraResourceReplyReader::readReply(in, 0, out), TApplicationException);
    EXPECT_TRUE(out.empty());
    EXPECT_THROW(KxPivraResourceReplyReader::readReply(in, 0, out), TApplicationException);
    EXPECT_TRUE(out.empty());
    KxPivraResourceReplyReader::readReply(in, 0, out);
    EXPECT_EQ(out, (StringMap { { "own", "3" } }));
    EXPECT_EQ(writer.buffer->available_read(), 0u);
}

TEST(ReplyReaderStreamTest, DepthCountIsBalancedAfterEachReply)
{
    ReplyWriter writer;
    for (int i = 0; i < 3; ++i)
        writer.reply({ { "n", std::to_string(i) } });
    TBinaryProtocol in(writer.buffer);
    in.setRecurisionLimit(1);

    StringMap out;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_THROW(KxPivraResourceReplyReader::readReply(in, 0, out));
        EXPECT_EQ(out.at("n"), std::to_string(i));
    }
}

// The generated client's completion hook, recorded.
class HookedClient : public vym::kvesk::kveskservicesCobClient {
public:
    using vym::kvesk::kveskservicesCobClient::kveskservicesCobClient;
    void completed__(bool success) override { completions.push_back(success); }
    std::vector<bool> completions;
};

// The client hears once per reply whether the service answered its call: an exception reply is an
// answer whatever type the service gave the exception.
TEST(ReplyReaderClientTest, ClientHearsWhetherTheServiceAnswered)
{
    auto exceptionReply = [](TApplicationException::TApplicationExceptionType type) {
        return [type](ReplyWriter& w) {
            w.out.writeMessageBegin(Method, T_EXCEPTION, 0);
            TApplicationException(type, "from the service").write(&w.out);
            w.out.writeMessageEnd();
        };
    };
    struct Case {
        const char* what;
        std::function<void(ReplyWriter&)> write;
        bool answered;
    };
    const Case cases[] = {
        { "result",
            [](ReplyWriter& w) {
                w.reply({ { "code", "0" } });
            },
            true },
        { "missing result",
            [](ReplyWriter& w) {
                w.begin();
                w.end();
            },
            true },
        { "exception reply", exceptionReply(TApplicationException::INTERNAL_ERROR), true },
        { "exception reply of type invalid message type", exceptionReply(TApplicationException::INVALID_MESSAGE_TYPE),
            true },
        { "exception reply of type wrong method name", exceptionReply(TApplicationException::WRONG_METHOD_NAME), true },
        { "exception reply of type bad sequence id", exceptionReply(TApplicationException::BAD_SEQUENCE_ID), true },
        { "message of another type",
            [](ReplyWriter& w) {
                w.begin(T_CALL);
                w.end();
            },
            false },
        { "another method",
            [](ReplyWriter& w) {
                w.begin(T_REPLY, "otherMethod");
                w.end();
            },
            false },
        { "no bytes", [](ReplyWriter&) {}, false },
    };
    for (const Case& c : cases) {
        auto channel = std::make_shared<KVeskRecordingChannel>();
        TBinaryProtocolFactory factory;
        HookedClient client(channel, &factory);
        client.applyPivraResource(
            [](vym::kvesk::kveskservicesCobClient* sender) {
                StringMap out;
                try {
                    KxPivraResourceReplyReader::recv_applyPivraResource(*sender, out);
                } catch (const std::exception&) {
                }
            },
            "openPivraResourceTaskpane", "{}");
        ReplyWriter writer;
        c.write(writer);
        ASSERT_TRUE(channel->deliverReply(writer.buffer->getBufferAsString())) << c.what;
        EXPECT_EQ(client.completions, std::vector<bool> { c.answered }) << c.what;
    }
}

} // namespace
