#include "services/kxresourceshopcontroller.h"
#include "services/kxpivraresourcerpcclienthelper.h"

#include "control/recorder.h"
#include "veskara/kveskdirectservices.h"
#include "veskara/kveskrecordingchannel.h"
#include "veskara/kveskservicescobclient.h"

#include <gtest/gtest.h>

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace apache::thrift::protocol;
using apache::thrift::TApplicationException;

const QString Tag = QStringLiteral("KxResourceShopController::recv_applyPivraResource");

std::string message(const std::function<void(TBinaryProtocol&)>& write)
{
    auto buffer = std::make_shared<apache::thrift::transport::TMemoryBuffer>();
    TBinaryProtocol out(buffer);
    write(out);
    return buffer->getBufferAsString();
}

std::string reply(bool withResult)
{
    return message([withResult](TBinaryProtocol& out) {
        out.writeMessageBegin("applyPivraResource", T_REPLY, 0);
        out.writeStructBegin("result");
        if (withResult) {
            out.writeFieldBegin("success", T_MAP, 0);
            out.writeMapBegin(T_STRING, T_STRING, 1);
            out.writeString(std::string("code"));
            out.writeString(std::string("0"));
            out.writeMapEnd();
            out.writeFieldEnd();
        }
        out.writeFieldStop();
        out.writeStructEnd();
        out.writeMessageEnd();
    });
}

// A reply whose map claims far more entries than any reply can hold.
std::string hugeMapReply()
{
    return message([](TBinaryProtocol& out) {
        out.writeMessageBegin("applyPivraResource", T_REPLY, 0);
        out.writeStructBegin("result");
        out.writeFieldBegin("success", T_MAP, 0);
        out.writeMapBegin(T_STRING, T_STRING, 0x7fffffff);
    });
}

std::string exceptionReply(const std::string& text)
{
    return message([&text](TBinaryProtocol& out) {
        out.writeMessageBegin("applyPivraResource", T_EXCEPTION, 0);
        TApplicationException(TApplicationException::INTERNAL_ERROR, text).write(&out);
        out.writeMessageEnd();
    });
}

class ResourceShopControllerTest : public testing::Test {
protected:
    void SetUp() override { control::clearRecords(); }
};

// The handler as the continuation of an asynchronous call, given each kind of reply.
TEST_F(ResourceShopControllerTest, LogsEveryFailedReplyAndNothingElse)
{
    struct Case {
        const char* what;
        std::string bytes;
        QString logged; // empty: nothing logged
    };
    const Case cases[] = {
        { "result", reply(true), QString() },
        { "exception reply", exceptionReply("host says no \xc3\xa9"), QStringLiteral("host says no \u00e9") },
        { "missing result", reply(false), QStringLiteral("applyPivraResource failed: unknown result") },
        { "huge map count", hugeMapReply(), QStringLiteral("TProtocolException: Exceeded size limit") },
        { "connection lost", std::string(), QStringLiteral("No more data to read.") },
    };
    for (const Case& c : cases) {
        control::clearRecords();
        auto channel = std::make_shared<KVeskRecordingChannel>();
        auto client = KVeskServicesCobClient::overChannel(channel);
        ASSERT_TRUE(callApplyPivraResource(
            *client, &KxResourceShopController::recv_applyPivraResource, "openPivraResourceTaskpane", "{}"));
        EXPECT_NO_THROW(channel->deliverReply(c.bytes)) << c.what;

        const auto lines = control::logLines();
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << c.what;
        EXPECT_EQ(lines[0].level, "error") << c.what;
        EXPECT_EQ(lines[0].tag, Tag) << c.what;
        EXPECT_EQ(lines[0].text, c.logged) << c.what;
    }
}

TEST_F(ResourceShopControllerTest, DirectPathReadsTheResultMapWithoutTouchingTheThriftClient)
{
    auto service = std::make_shared<KVeskDirectServices>();
    service->setReply({ { "code", "0" } });
    auto client = KVeskServicesCobClient::direct(service);
    // An asynchronous client beside the direct object is not read: its channel has no reply.
    auto channel = std::make_shared<KVeskRecordingChannel>();
    client->asyncClient = KVeskServicesCobClient::overChannel(channel)->asyncClient;

    ASSERT_TRUE(callApplyPivraResource(
        *client, &KxResourceShopController::recv_applyPivraResource, "openPivraResourceTaskpane", "{}"));
    EXPECT_TRUE(channel->sentMessages().empty());
    EXPECT_TRUE(control::logLines().isEmpty());
}

TEST_F(ResourceShopControllerTest, ClientWithoutEitherPathIsLeftAlone)
{
    KVeskServicesCobClient client;
    EXPECT_NO_THROW(KxResourceShopController::recv_applyPivraResource(&client));
    EXPECT_NO_THROW(KxResourceShopController::recv_applyPivraResource(nullptr));
    EXPECT_TRUE(control::logLines().isEmpty());
}

} // namespace
