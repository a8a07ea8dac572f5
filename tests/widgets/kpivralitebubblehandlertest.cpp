/*
 * Drives a bubble handler through a small subclass and follows its bubble from preparation to
 * deletion. The fixture supplies a visible host widget as anchor, while the last test does without
 * one. A QPointer watches the bubble apart from the handler's own pointer, and
 * runDeferredDeletes() carries out a pending deletion without a running event loop. After a bubble
 * has been hidden automatically or closed, a further showBubble() is expected to leave the handler
 * with none.
 */
#include "widgets/kpivralitebubblehandler.h"
#include "widgets/kpivralitebubble.h"
#include "widgettestsupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

using namespace widgettest;

namespace {

// A consumer's handler: it shows the bubble it prepared and counts the clicks on it.
class ShowingHandler : public KPivraLiteBubbleHandler {
public:
    using KPivraLiteBubbleHandler::bubble;
    using KPivraLiteBubbleHandler::KPivraLiteBubbleHandler;

    void showBubble()
    {
        // The null check is needed because prepareBubble() makes no new bubble once an earlier one
        // has been hidden automatically or closed.
        prepareBubble();
        if (bubble())
            bubble()->showItSelf();
    }

    void onBubbleClicked() override { ++clicks; }

    int clicks = 0;
};

// deleteLater() only posts an event. With a null receiver the call delivers such events for all
// objects, so a QPointer can be checked right after it.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class BubbleHandlerTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::resetTheme();
        host.resize(400, 300);
        host.show();
    }

    QWidget host;
};

TEST_F(BubbleHandlerTest, MakesOneBubbleAtTheNearestWidgetAndReportsClicks)
{
    // The handler's parent need not be a widget; the nearest widget above it anchors the bubble.
    auto* owner = new QObject(&host);
    ShowingHandler handler(owner, false);
    handler.showBubble();
    QPointer<KPivraLiteBubble> bubble = handler.bubble();
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->parentWidget(), &host);
    EXPECT_TRUE(bubble->isVisible());
    // Preparing again while a bubble exists must keep that bubble and add no second one under the
    // host.
    handler.prepareBubble();
    EXPECT_EQ(handler.bubble(), bubble.data());
    EXPECT_EQ(host.findChildren<KPivraLiteBubble*>().size(), 1);
    saveArtifact(grabImage(bubble), QStringLiteral("bubble-handler"));

    QTest::mouseClick(bubble, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_EQ(handler.clicks, 1);
}

TEST_F(BubbleHandlerTest, AutoHideHidesAndDeletesTheBubbleAndMakesNoOther)
{
    ShowingHandler handler(&host, true);
    handler.setTimeInterval(20);
    handler.showBubble();
    QPointer<KPivraLiteBubble> bubble = handler.bubble();
    ASSERT_TRUE(bubble);
    ASSERT_TRUE(bubble->isVisible());

    // This waits for the handler to drop its pointer. The QPointer turns null only when the object
    // itself is destroyed, hence the separate check after the deferred deletes.
    EXPECT_TRUE(pivratest::waitFor([&] { return !handler.bubble(); }));
    runDeferredDeletes();
    EXPECT_TRUE(bubble.isNull());

    handler.showBubble();
    EXPECT_EQ(handler.bubble(), nullptr);
    EXPECT_TRUE(host.findChildren<KPivraLiteBubble*>().isEmpty());
}

TEST_F(BubbleHandlerTest, WithoutAutoHideOnlyHideBubbleHidesIt)
{
    ShowingHandler handler(&host, false);
    handler.setTimeInterval(1);
    handler.showBubble();
    QPointer<KPivraLiteBubble> bubble = handler.bubble();
    ASSERT_TRUE(bubble);
    // The wait limit of 200 is far above the interval of 1, so a timer that ignored the auto-hide
    // flag would be noticed.
    EXPECT_FALSE(pivratest::waitFor([&] { return !handler.bubble() || !bubble->isVisible(); }, 200));

    handler.hideBubble();
    EXPECT_EQ(handler.bubble(), nullptr);
    runDeferredDeletes();
    EXPECT_TRUE(bubble.isNull());
}

TEST_F(BubbleHandlerTest, ClosedBubbleIsNotMadeAgain)
{
    ShowingHandler handler(&host, true);
    handler.showBubble();
    QPointer<KPivraLiteBubble> bubble = handler.bubble();
    ASSERT_TRUE(bubble);
    bubble->close();
    runDeferredDeletes();
    EXPECT_TRUE(bubble.isNull());
    EXPECT_EQ(handler.bubble(), nullptr);
    handler.showBubble();
    EXPECT_EQ(handler.bubble(), nullptr);
}

TEST(BubbleHandlerWithoutWidgetTest, OwnsABubbleThatHasNoAnchor)
{
    // Declared outside the block so that it outlives the handler. No deferred deletes are run
    // before the last check, so the bubble must be gone as soon as the handler is destroyed.
    QPointer<KPivraLiteBubble> bubble;
    {
        ShowingHandler handler(nullptr, true);
        handler.showBubble();
        bubble = handler.bubble();
        ASSERT_TRUE(bubble);
        EXPECT_EQ(bubble->parentWidget(), nullptr);
        EXPECT_TRUE(bubble->isVisible());
    }
    EXPECT_TRUE(bubble.isNull());
}

} // namespace
