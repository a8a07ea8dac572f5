/*
 * Runs the step that deletes a store record, against the stub server, and checks which id it sends
 * and how it reads the reply. An id that is no positive whole number must fail before a request
 * leaves. A 404 counts as success just when its body is the store's own "no such record" answer.
 */
#include "handlers/ugcresource/ugcservice/kugcpivraremoverecordaction.h"

#include "base/kpivrautils.h"
#include "control/kpivrabasecontrol.h"
#include "handlers/ugcresource/ugcservice/ugcresourcelib.h"
#include "support/ugcsteptest.h"

#include <QJsonObject>
#include <QUrlQuery>

namespace {

const QString kRemovePath = QStringLiteral("/proxy/resource-lib/user_collect/v1/del");

class UgcRemoveRecordActionTest : public pivratest::UgcStepTest {
protected:
    // The cloud file id and the collect id are set to other values on purpose, so a request built
    // from the wrong field would show.
    QString remove(const QString& id)
    {
        auto info = std::make_shared<KUgcResourceInfo>();
        info->id = id;
        info->cloudFileId = QStringLiteral("77");
        info->internExtraInfo.insert(QStringLiteral("collect_id"), QStringLiteral("c-other"));
        KUgcPivraRemoveRecordAction step;
        return runStep(step, info);
    }
};

TEST_F(UgcRemoveRecordActionTest, DeletesTheStoreRecordOfTheRecordId)
{
    // A second record shows that the delete touches the named one and nothing else.
    const qint64 kept = cloud().addRecord(QJsonObject { { "mb_name", "kept" } });
    const qint64 id = cloud().addRecord(QJsonObject { { "mb_name", "gone" } });
    EXPECT_EQ(remove(QString::number(id)), "success");
    EXPECT_EQ(calls, (QStringList { "progress:100", "success" }));
    EXPECT_FALSE(cloud().hasRecord(id));
    EXPECT_TRUE(cloud().hasRecord(kept));

    const auto sent = control::networkRequests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, 4);
    EXPECT_EQ(sent[0].timeoutMs, 5000);
    EXPECT_TRUE(sent[0].args.isEmpty());
    const QUrlQuery query(sent[0].url);
    EXPECT_EQ(sent[0].url.path(), kRemovePath);
    EXPECT_EQ(query.queryItemValue("rmsp", QUrl::FullyDecoded), KPivraUtils::rmspValue(UGCResourceLib::moduleName()));
    EXPECT_EQ(query.queryItemValue("collect_ids"), QString::number(id)) << "the id, not the collect_id";
}

TEST_F(UgcRemoveRecordActionTest, APageIdThatIsNoRecordIdFailsWithNothingSent)
{
    // Sent, each would be answered "not found" and the delete would go on to the page-named file.
    const QString ids[] = { QStringLiteral("5&collect_ids=1,2&x=%2 #"), QStringLiteral("c12"), QString(),
        QStringLiteral("0"), QStringLiteral("-5"), QStringLiteral("5x"), QStringLiteral(" 5"), QStringLiteral("1.5"),
        QStringLiteral("99999999999999999999") };
    cloud().addRecord(QJsonObject { { "mb_name", "kept" } });
    for (const QString& id : ids) {
        EXPECT_EQ(remove(id), "failure:7") << qPrintable(id);
        EXPECT_EQ(cloud().recordCount(), 1) << qPrintable(id);
    }
    EXPECT_TRUE(server.requestsTo(kRemovePath).isEmpty());
    // The server saw no delete, and the network layer recorded no request either, so the ids were
    // turned down before sending.
    EXPECT_TRUE(control::networkRequests().isEmpty());
}

TEST_F(UgcRemoveRecordActionTest, AnythingButOkOrTheStoresNotFoundFails)
{
    // Success needs the string "ok" with status 200, which is why true fails. For a 404 both the
    // "error" result and the message count: "no such user" fails although its shape is the same.
    const struct {
        int status;
        const char* body;
        const char* answer;
    } cases[] = {
        { 200, R"({"result":"ok"})", "success" },
        { 200, R"({"result":"error"})", "failure:7" },
        { 200, R"({"result":true})", "failure:7" },
        { 200, "", "failure:7" },
        { 200, "<html>", "failure:7" },
        // The store's own "not found": the record is gone already, so the delete goes on.
        { 404, R"({"result":"error","msg":"no such record"})", "success" },
        // A gateway's or another service's 404 says nothing about the record.
        { 404, R"({"message":"no route"})", "failure:7" },
        { 404, R"({"result":"error","msg":"no such user"})", "failure:7" },
        { 404, R"({"result":"ok"})", "failure:7" },
        { 404, "<html>Not Found</html>", "failure:7" },
        { 404, "", "failure:7" },
        { 500, R"({"result":"error"})", "failure:7" },
    };
    for (const auto& c : cases) {
        storestub::ScriptedResponse scripted;
        scripted.status = c.status;
        scripted.body = c.body;
        // Each pass replaces the scripted reply, which answers in place of the store, so record 9
        // does not have to exist.
        server.setResponse(QStringLiteral("DELETE"), kRemovePath, scripted);
        EXPECT_EQ(remove(QStringLiteral("9")), c.answer) << c.body;
    }
}

} // namespace
