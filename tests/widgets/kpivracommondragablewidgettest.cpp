#include "widgets/kpivracommondragablewidget.h"
#include "control/themecontrol.h"
#include "dragtestsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <memory>

using namespace dragtest;

namespace {

class TestDragWidget : public KPivraCommonDragableWidget {
public:
    explicit TestDragWidget(int titleBarHeight)
        : KPivraCommonDragableWidget(nullptr, QStringLiteral("dragshop"), titleBarHeight)
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    }
    qlolite::KxCommonJsApi* createJsApi(KxWebViewContainer* view, KxWebViewCefJsApiFlag) override
    {
        return new TestApi(view, this);
    }
    KPivraCommonJsApi* api() const { return static_cast<KPivraCommonJsApi*>(jsApi()); }
};

class DragWidgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pivratest::installStoreModules());
        control::resetTheme();
        control::clearWebView();
        control::clearNativeWindows();
    }
    void TearDown() override
    {
        control::endCaptionDrag();
        widget.reset();
        control::resetTheme();
    }

    // A shown window at (200, 150) whose browser has been created and is shown.
    TestDragWidget* makeWidget(int titleBarHeight = 40)
    {
        widget.reset(new TestDragWidget(titleBarHeight));
        widget->setGeometry(200, 150, 900, 600);
        widget->show();
        widget->init(kPageUrl, QStringLiteral("app1"), false, KxWebViewCefJsApiDefault);
        QSignalSpy created(widget->container(), &KxWebViewContainer::browserCreated);
        EXPECT_TRUE(pivratest::waitFor([&] { return !created.isEmpty(); }));
        if (QWidget* page = widget->container()->browserWidget())
            widget->stackedLayout()->setCurrentWidget(page);
        settle();
        return widget.get();
    }

    QWidget* browser() const { return widget->container()->browserWidget(); }

    void nativeMessage(unsigned message, unsigned wParam, const QPoint& point)
    {
        widget->container()->reportNativeMessage(
            0, message, wParam, static_cast<uint>(MAKELPARAM(point.x(), point.y())));
    }

    void qtMouse(QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
    {
        const QPoint global = browser()->mapToGlobal(local);
        QMouseEvent event(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(browser(), &event);
    }

    std::unique_ptr<TestDragWidget> widget;
};

struct StripCase {
    const char* name;
    double dpi;
    int titleBarHeight;
    int width;
    QRect expected; // null: the previous area stays
};

class DragStripTest : public DragWidgetTest, public testing::WithParamInterface<StripCase> { };

TEST_P(DragStripTest, FollowsTheWidthLessTheScaledButtonRoom)
{
    const StripCase& c = GetParam();
    control::setDpiFactor(c.dpi);
    widget.reset(new TestDragWidget(c.titleBarHeight));
    widget->setGeometry(100, 100, 1200, 700);
    widget->show();
    const QRect previous(3, 4, 50, 20);
    widget->setTitleBarRect(previous);
    widget->resize(c.width, 500);
    EXPECT_EQ(widget->titleBarRect(), c.expected.isNull() ? previous : c.expected);
}

INSTANTIATE_TEST_SUITE_P(Widths, DragStripTest,
    testing::Values(StripCase { "Dpi100", 1.0, 40, 800, QRect(0, 0, 500, 40) },
        StripCase { "Dpi150", 1.5, 40, 800, QRect(0, 0, 350, 60) },
        StripCase { "Dpi125Truncated", 1.25, 33, 701, QRect(0, 0, 326, 41) },
        StripCase { "ExactlyTheButtonRoom", 1.0, 40, 300, QRect() },
        StripCase { "OnePixelMore", 1.0, 40, 301, QRect(0, 0, 1, 40) },
        StripCase { "ScaledButtonRoomAt150", 1.5, 40, 450, QRect() },
        StripCase { "ScaledButtonRoomAt125", 1.25, 40, 375, QRect() },
        StripCase { "NoTitleBar", 1.0, 0, 800, QRect() }),
    [](const testing::TestParamInfo<StripCase>& p) { return std::string(p.param.name); });

struct AreaCase {
    const char* name;
    double dpi;
    bool containerScales;
    QRect expected;
};

class PageDragAreaTest : public DragWidgetTest, public testing::WithParamInterface<AreaCase> { };

TEST_P(PageDragAreaTest, IsScaledFrom150OrWhenTheContainerAsks)
{
    const AreaCase& c = GetParam();
    control::setDpiFactor(c.dpi);
    makeWidget(0);
    widget->container()->setScalesPageCoordinates(c.containerScales);
    emit widget->api()->setDragArea(QRect(10, 20, 100, 30));
    EXPECT_EQ(widget->titleBarRect(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Factors, PageDragAreaTest,
    testing::Values(AreaCase { "Dpi125", 1.25, false, QRect(10, 20, 100, 30) },
        AreaCase { "Dpi125Scaling", 1.25, true, QRect(12, 25, 125, 37) },
        AreaCase { "Dpi149", 1.49, false, QRect(10, 20, 100, 30) },
        AreaCase { "Dpi150", 1.5, false, QRect(15, 30, 150, 45) },
        AreaCase { "Dpi150Scaling", 1.5, true, QRect(15, 30, 150, 45) },
        AreaCase { "Dpi100Scaling", 1.0, true, QRect(10, 20, 100, 30) }),
    [](const testing::TestParamInfo<AreaCase>& p) { return std::string(p.param.name); });

// The three ways a mouse move reaches an armed drag.
enum class MovePath { BrowserSignal, NativeMessage, QtEvent };

struct DistanceCase {
    const char* name;
    MovePath path;
};

class DragDistanceTest : public DragWidgetTest, public testing::WithParamInterface<DistanceCase> {
protected:
    void moveTo(const QPoint& cursor)
    {
        QCursor::setPos(cursor);
        const QPoint local = browser()->mapFromGlobal(cursor);
        switch (GetParam().path) {
        case MovePath::BrowserSignal:
            QMetaObject::invokeMethod(browser(), "browserMouseMove", Q_ARG(QPoint, local));
            break;
        case MovePath::NativeMessage:
            nativeMessage(WM_MOUSEMOVE, MK_LBUTTON, local);
            break;
        case MovePath::QtEvent: {
            // Only the filter may act: the browser widget's own signal stays quiet.
            const QSignalBlocker blocker(browser());
            qtMouse(QEvent::MouseMove, local, Qt::LeftButton);
            break;
        }
        }
    }
};

TEST_P(DragDistanceTest, APageDragStartsOnlyBeyondTheStartDragDistance)
{
    makeWidget(0); // no drag area: moves go through the armed-drag rule
    const int d = QApplication::startDragDistance();
    ASSERT_GT(d, 1);
    const QPoint press(500, 400);
    const struct {
        QPoint offset;
        bool starts;
    } steps[] = {
        { QPoint(d, 0), false },
        { QPoint(0, -d), false },
        { QPoint(d / 2, -(d - d / 2)), false },
        { QPoint(d + 1, 0), true },
        { QPoint(-(d / 2), d - d / 2 + 1), true },
    };
    for (const auto& step : steps) {
        control::clearNativeWindows();
        QCursor::setPos(press);
        emit widget->api()->dragWidget();
        moveTo(press + step.offset);
        const QList<control::NativeMessage> drags = captionDragRequests();
        EXPECT_EQ(drags.size(), step.starts ? 1 : 0) << step.offset.x() << "," << step.offset.y();
        if (step.starts && drags.size() == 1) {
            EXPECT_EQ(drags.first().window, nativeId(widget.get()));
            EXPECT_EQ(drags.first().wParam, HTCAPTION);
            EXPECT_EQ(
                QPoint(GET_X_LPARAM(drags.first().lParam), GET_Y_LPARAM(drags.first().lParam)), press + step.offset);
            EXPECT_EQ(control::releaseCaptureCount(), 1);
            // Started: the next move does not start another one.
            moveTo(press + step.offset * 3);
            EXPECT_EQ(captionDragRequests().size(), 1);
        }
        control::endCaptionDrag();
        // Leave nothing armed for the next step.
        QMetaObject::invokeMethod(browser(), "browserLbuttonUp", Q_ARG(QPoint, QPoint()));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, DragDistanceTest,
    testing::Values(DistanceCase { "BrowserSignal", MovePath::BrowserSignal },
        DistanceCase { "NativeMessage", MovePath::NativeMessage }, DistanceCase { "QtEvent", MovePath::QtEvent }),
    [](const testing::TestParamInfo<DistanceCase>& p) { return std::string(p.param.name); });

TEST_F(DragWidgetTest, ButtonUpCaptureLossAndReleasesDisarmAPageDrag)
{
    makeWidget(0);
    const QPoint press(500, 400);
    const QPoint far = press + QPoint(40, 0);
    const struct {
        const char* name;
        std::function<void()> event;
        bool disarms;
    } cases[] = {
        { "native button up", [&] { nativeMessage(WM_LBUTTONUP, 0, QPoint(5, 5)); }, true },
        { "native capture change", [&] { nativeMessage(WM_CAPTURECHANGED, 0, QPoint()); }, true },
        { "browser button-up signal",
            [&] { QMetaObject::invokeMethod(browser(), "browserLbuttonUp", Q_ARG(QPoint, QPoint(5, 5))); }, true },
        { "Qt release in the web view",
            [&] {
                const QSignalBlocker blocker(browser());
                qtMouse(QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
            },
            true },
        { "native button down", [&] { nativeMessage(WM_LBUTTONDOWN, MK_LBUTTON, QPoint(5, 5)); }, false },
    };
    for (const auto& c : cases) {
        control::clearNativeWindows();
        QCursor::setPos(press);
        emit widget->api()->dragWidget();
        c.event();
        QCursor::setPos(far);
        QMetaObject::invokeMethod(browser(), "browserMouseMove", Q_ARG(QPoint, QPoint(45, 5)));
        EXPECT_EQ(captionDragRequests().size(), c.disarms ? 0 : 1) << c.name;
        control::endCaptionDrag();
    }
}

TEST_F(DragWidgetTest, AHeldMoveInsideTheDragAreaMovesAtOnce)
{
    makeWidget(0);
    QCursor::setPos(400, 170);
    const QRect strip(0, 0, 600, 40);
    const QRect reachingLeft(-50, -50, 200, 100);
    const struct {
        const char* name;
        QRect area;
        unsigned wParam;
        QPoint point;
        bool starts;
    } cases[] = {
        { "left button inside", strip, MK_LBUTTON, QPoint(100, 20), true },
        { "left button at the corner", strip, MK_LBUTTON, QPoint(0, 0), true },
        { "left button with shift", strip, MK_LBUTTON | 0x0004, QPoint(100, 20), false },
        { "no button", strip, 0, QPoint(100, 20), false },
        { "left button below", strip, MK_LBUTTON, QPoint(100, 40), false },
        { "left button left of the window", strip, MK_LBUTTON, QPoint(-3, 20), false },
        // Client points left of and above the origin are negative, not 65533.
        { "left of the origin, inside the area", reachingLeft, MK_LBUTTON, QPoint(-3, -20), true },
    };
    for (const auto& c : cases) {
        control::clearNativeWindows();
        widget->setTitleBarRect(c.area);
        nativeMessage(WM_MOUSEMOVE, c.wParam, c.point);
        EXPECT_EQ(captionDragRequests().size(), c.starts ? 1 : 0) << c.name;
        control::endCaptionDrag();
    }
}

TEST_F(DragWidgetTest, APressInTheDragAreaArmsADragThatKeepsClicksClicks)
{
    makeWidget(40); // strip (0, 0, 600, 40)
    ASSERT_EQ(widget->titleBarRect(), QRect(0, 0, 600, 40));
    const QSignalBlocker blocker(browser());
    const QPoint inside(100, 20);

    // A click without moving does not move the window.
    QCursor::setPos(browser()->mapToGlobal(inside));
    qtMouse(QEvent::MouseButtonPress, inside, Qt::LeftButton);
    qtMouse(QEvent::MouseButtonRelease, inside, Qt::NoButton);
    QCursor::setPos(browser()->mapToGlobal(inside + QPoint(50, 0)));
    qtMouse(QEvent::MouseMove, inside + QPoint(50, 0), Qt::LeftButton);
    EXPECT_TRUE(captionDragRequests().isEmpty());

    // Press and move away: the window moves.
    QCursor::setPos(browser()->mapToGlobal(inside));
    qtMouse(QEvent::MouseButtonPress, inside, Qt::LeftButton);
    QCursor::setPos(browser()->mapToGlobal(inside + QPoint(50, 0)));
    qtMouse(QEvent::MouseMove, inside + QPoint(50, 0), Qt::LeftButton);
    EXPECT_EQ(captionDragRequests().size(), 1);
    control::endCaptionDrag();

    // A press below the strip arms nothing.
    control::clearNativeWindows();
    const QPoint below(100, 80);
    QCursor::setPos(browser()->mapToGlobal(below));
    qtMouse(QEvent::MouseButtonPress, below, Qt::LeftButton);
    QCursor::setPos(browser()->mapToGlobal(below + QPoint(50, 0)));
    qtMouse(QEvent::MouseMove, below + QPoint(50, 0), Qt::LeftButton);
    EXPECT_TRUE(captionDragRequests().isEmpty());
}

TEST_F(DragWidgetTest, TheSystemDragMovesTheWindowAlsoLeftOfAndAboveThePrimaryScreen)
{
    makeWidget(0);
    widget->move(-700, -500);
    settle();
    ASSERT_EQ(widget->pos(), QPoint(-700, -500));
    const QPoint press(-650, -480);
    QCursor::setPos(press);
    // The platform must take the cursor where it is put, off the primary screen too.
    ASSERT_EQ(QCursor::pos(), press);
    emit widget->api()->dragWidget();
    QCursor::setPos(press + QPoint(-20, -15));
    QMetaObject::invokeMethod(browser(), "browserMouseMove", Q_ARG(QPoint, QPoint()));
    const QList<control::CaptionDrag> drags = control::captionDrags();
    ASSERT_EQ(drags.size(), 1);
    EXPECT_EQ(drags.first().pressPoint, press + QPoint(-20, -15));
    ASSERT_TRUE(control::moveCaptionDrag(press + QPoint(-120, -65)));
    settle();
    EXPECT_EQ(widget->pos(), QPoint(-800, -550));
    control::endCaptionDrag();
}

} // namespace
