/*
 * Connects a self-deleting slot object to a signal and checks that it runs its function at most
 * once and then goes away, both with a function and with an empty one.
 */
#include "base/kfunctionsingleslot.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

using pivra::base::KFunctionSingleSlot;

namespace {

class KFunctionSingleSlotTest : public testing::TestWithParam<bool> { };

TEST_P(KFunctionSingleSlotTest, SignalRunsTheFunctionOnceThenTheSlotDeletesItself)
{
    const bool withFunction = GetParam();
    int calls = 0;
    KFunctionSingleSlot* slot = KFunctionSingleSlot::create(
        withFunction ? std::function<void()>([&calls]() { ++calls; }) : std::function<void()>());
    // QPointer turns null when the object is destroyed, so the test can watch the deletion without
    // touching freed memory.
    const QPointer<KFunctionSingleSlot> guard(slot);
    QObject sender;
    QObject::connect(&sender, &QObject::objectNameChanged, slot, &KFunctionSingleSlot::onTrigger);

    sender.setObjectName(QStringLiteral("fired"));
    EXPECT_EQ(calls, withFunction ? 1 : 0);
    EXPECT_FALSE(guard.isNull()) << "deletion is deferred";
    ASSERT_TRUE(pivratest::waitFor([&guard]() {
        // Deferred deletes are delivered explicitly, as ordinary event processing may hold them
        // back at this loop level.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    }));
    // The name has to differ from the last one, because objectNameChanged is emitted only on a
    // real change.
    sender.setObjectName(QStringLiteral("again"));
    EXPECT_EQ(calls, withFunction ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutFunction, KFunctionSingleSlotTest, testing::Bool());

} // namespace
