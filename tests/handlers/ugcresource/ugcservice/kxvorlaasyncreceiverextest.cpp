/*
 * Registers callbacks under request ids on a receiver, invokes its private result slots by name
 * and checks which callbacks ran and with what. The receiver lives in the test's own thread, so an
 * invocation runs the slot before it returns and no event loop is needed. A callback sees its
 * record as a QVariant, which lets one callback shape serve slots with different record types.
 */
#include "handlers/ugcresource/ugcservice/kxvorlaasyncreceiverex.h"

#include <gtest/gtest.h>

#include <QMetaObject>

namespace {

struct Delivery {
    bool ok = false;
    QVariant result;
};

// Results come into the private slots by name, as the service's signals would deliver them.
void deliverRemove(KxVorlaAsyncReceiverEx& receiver, bool ok, const QString& id, int code)
{
    vym::vorla::RemoveResult result;
    result.code = code;
    // The slot is looked up at run time by its name and the argument type names as spelled in
    // Q_ARG, so a mismatch compiles and shows up only as a false return. A failed ASSERT here
    // leaves this helper, not the test that called it.
    ASSERT_TRUE(QMetaObject::invokeMethod(
        &receiver, "onRemoveResult", Q_ARG(bool, ok), Q_ARG(QString, id), Q_ARG(vym::vorla::RemoveResult, result)));
}

TEST(VorlaAsyncReceiverTest, ResultReachesTheWaitingCallbackOnce)
{
    KxVorlaAsyncReceiverEx receiver;
    QList<Delivery> deliveries;
    int replacedCalls = 0;
    receiver.addCallback(QStringLiteral("r1"), [&](bool, const QVariant&) { ++replacedCalls; });
    // Registered again: the newer callback replaces the older one.
    receiver.addCallback(QStringLiteral("r1"), [&](bool ok, const QVariant& result) {
        deliveries.append({ ok, result });
    });

    deliverRemove(receiver, false, QStringLiteral("r1"), 7);
    EXPECT_EQ(replacedCalls, 0);
    // The checks below index the first element, so the test has to stop here if nothing was
    // delivered.
    ASSERT_EQ(deliveries.size(), 1);
    EXPECT_FALSE(deliveries[0].ok);
    EXPECT_EQ(deliveries[0].result.value<vym::vorla::RemoveResult>().code, 7);
    EXPECT_FALSE(receiver.hasCallback(QStringLiteral("r1"))) << "the entry goes with its result";

    // The entry went with the first result, so a second result under the same id finds nobody to
    // call and the count stays at 1.
    deliverRemove(receiver, true, QStringLiteral("r1"), 0);
    EXPECT_EQ(deliveries.size(), 1);
}

TEST(VorlaAsyncReceiverTest, UnknownEmptyAndCallbackLessIdsDoNothing)
{
    KxVorlaAsyncReceiverEx receiver;
    int calls = 0;
    receiver.addCallback(QString(), [&](bool, const QVariant&) { ++calls; });
    receiver.addCallback(QStringLiteral("empty"), KxVorlaAsyncReceiverEx::Callback());
    receiver.addCallback(QStringLiteral("known"), [&](bool, const QVariant&) { ++calls; });

    deliverRemove(receiver, true, QString(), 0);
    deliverRemove(receiver, true, QStringLiteral("unknown"), 0);
    deliverRemove(receiver, true, QStringLiteral("empty"), 0);
    // No result was sent for "known", so a count above 0 would mean that another id had reached
    // its callback or that the empty id had been accepted as a key.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(receiver.hasCallback(QStringLiteral("empty"))) << "an entry without a callback stays";
    EXPECT_TRUE(receiver.hasCallback(QStringLiteral("known")));
}

TEST(VorlaAsyncReceiverTest, EverySlotDeliversItsRecord)
{
    KxVorlaAsyncReceiverEx receiver;
    QStringList types;
    // An entry is used up by its result, so this has to run again before each invocation below,
    // even though the id stays the same.
    const auto expect = [&](const QString& id) {
        receiver.addCallback(id, [&types](bool ok, const QVariant& result) {
            EXPECT_TRUE(ok);
            types.append(QString::fromLatin1(result.typeName()));
        });
    };
    const QString id = QStringLiteral("x");
    expect(id);
    // The return value is not checked here. A slot that is not found leaves the type list one name
    // short, and the comparison at the end fails.
    QMetaObject::invokeMethod(
        &receiver, "onVorlaIpcResult", Q_ARG(bool, true), Q_ARG(QString, id), Q_ARG(VorlaIpcResult, VorlaIpcResult()));
    expect(id);
    QMetaObject::invokeMethod(&receiver, "onGetGroupInfoListResult", Q_ARG(bool, true), Q_ARG(QString, id),
        Q_ARG(vym::vorla::GetGroupInfoListResult, vym::vorla::GetGroupInfoListResult()));
    expect(id);
    QMetaObject::invokeMethod(&receiver, "onGetInfoListResult", Q_ARG(bool, true), Q_ARG(QString, id),
        Q_ARG(vym::vorla::GetInfoListResult, vym::vorla::GetInfoListResult()));
    expect(id);
    QMetaObject::invokeMethod(&receiver, "onDownloadCloudFilesExResult", Q_ARG(bool, true), Q_ARG(QString, id),
        Q_ARG(vym::vorla::DownloadCloudFilesExResult, vym::vorla::DownloadCloudFilesExResult()));
    expect(id);
    QMetaObject::invokeMethod(
        &receiver, "onKRpcResponse", Q_ARG(bool, true), Q_ARG(QString, id), Q_ARG(KRpcResponse, KRpcResponse()));
    expect(id);
    QMetaObject::invokeMethod(&receiver, "onGetStorageInfoResult", Q_ARG(bool, true), Q_ARG(QString, id),
        Q_ARG(vym::vorla::GetStorageInfoResult, vym::vorla::GetStorageInfoResult()));
    expect(id);
    QMetaObject::invokeMethod(&receiver, "onGetWorkspaceStatusResult", Q_ARG(bool, true), Q_ARG(QString, id),
        Q_ARG(vym::vorla::GetWorkspaceStatusResult, vym::vorla::GetWorkspaceStatusResult()));
    expect(id);
    QMetaObject::invokeMethod(&receiver, "onGetCorpSpecialResult", Q_ARG(bool, true), Q_ARG(QString, id),
        Q_ARG(vym::vorla::GetCorpSpecialResult, vym::vorla::GetCorpSpecialResult()));
    // The order follows the invocations above, and the names are the registered type names with
    // their namespace. A record wrapped as some other type would fail here although its callback
    // ran.
    EXPECT_EQ(types,
        (QStringList { "VorlaIpcResult", "vym::vorla::GetGroupInfoListResult", "vym::vorla::GetInfoListResult",
            "vym::vorla::DownloadCloudFilesExResult", "KRpcResponse", "vym::vorla::GetStorageInfoResult",
            "vym::vorla::GetWorkspaceStatusResult", "vym::vorla::GetCorpSpecialResult" }));
}

} // namespace
