#include "widgets/kxcommonwebshadowborder.h"
#include "control/nativewindowcontrol.h"
#include "coreapp/kcoreapplication.h"
#include "dragtestsupport.h"
#include "widgettestsupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace dragtest;

namespace {

class Probe : public KxCommonWebShadowBorder {
public:
    using KxCommonWebShadowBorder::KxCommonWebShadowBorder;
    using KxCommonWebShadowBorder::nativeEvent;
    using KxCommonWebShadowBorder::rectFromHost;
};

class ShadowBorderTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::resetTheme();
        control::clearNativeWindows();
        host.reset(new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint));
        host->setGeometry(200, 100, 300, 200);
        border = new Probe(host.get(), host.get(), false, 20, QString());
    }
    void TearDown() override
    {
        KCoreApplication::instance()->setAdjustedHostRectFunction(nullptr);
        host.reset();
    }

    // Delivers a Windows message to the border as the system would; true when it was handled.
    bool deliver(unsigned message, WPARAM wParam, LPARAM lParam, long* result)
    {
        MSG msg {};
        msg.hwnd = reinterpret_cast<HWND>(border->winId());
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        return border->nativeEvent(QByteArrayLiteral("windows_generic_MSG"), &msg, result);
    }

    std::unique_ptr<QWidget> host;
    Probe* border = nullptr;
};

TEST_F(ShadowBorderTest, ForwardsNonClientMouseMessagesToItsWindowsParent)
{
    host->show();
    ASSERT_TRUE(border->isVisible());
    ASSERT_EQ(GetParent(reinterpret_cast<HWND>(border->winId())), reinterpret_cast<HWND>(host->winId()));
    control::setNativeMessageResult(77);
    const LPARAM point = MAKELPARAM(-40, 120);
    const struct {
        unsigned message;
        bool forwarded;
    } cases[] = {
        { 0x9F, false },
        { WM_NCMOUSEMOVE, true },
        { WM_NCLBUTTONDOWN, true },
        { 0xA5, true },
        { WM_NCXBUTTONDBLCLK, true },
        { 0xAE, false },
        { 0x84, false }, // WM_NCHITTEST
        { WM_LBUTTONDOWN, false },
    };
    for (const auto& c : cases) {
        control::clearNativeWindows();
        control::setNativeMessageResult(77);
        long result = -1;
        EXPECT_EQ(deliver(c.message, HTCAPTION, point, &result), c.forwarded) << std::hex << c.message;
        const QList<control::NativeMessage> sent = forwardedMessages();
        ASSERT_EQ(sent.size(), c.forwarded ? 1 : 0) << std::hex << c.message;
        if (c.forwarded) {
            EXPECT_EQ(result, 77);
            EXPECT_EQ(sent.first().window, nativeId(host.get()));
            EXPECT_EQ(sent.first().message, c.message);
            EXPECT_EQ(sent.first().wParam, HTCAPTION);
            EXPECT_EQ(sent.first().lParam, point);
        }
    }

    // Events of other kinds carry no MSG and are left alone.
    control::clearNativeWindows();
    MSG msg {};
    msg.message = WM_NCLBUTTONDOWN;
    long result = 0;
    EXPECT_FALSE(border->nativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &msg, &result));
    EXPECT_TRUE(forwardedMessages().isEmpty());
}

TEST_F(ShadowBorderTest, WithoutAParentWindowTheMessageStaysItsOwn)
{
    host->show();
    control::setNativeParent(nativeId(border), 0);
    long result = 5;
    EXPECT_FALSE(deliver(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(10, 10), &result));
    EXPECT_EQ(result, 5);
    EXPECT_TRUE(forwardedMessages().isEmpty());
}

TEST_F(ShadowBorderTest, TakesTheApplicationsHostRectangleOnlyForAPlainShownHost)
{
    const QRect hostRect(200, 100, 300, 200);
    const QRect fallback = hostRect.adjusted(-20, -20, 20, 20);
    const QRect adjusted(190, 95, 320, 210);
    const struct {
        const char* name;
        std::function<void()> prepare;
        QRect answer;
        QRect expected;
        int bias;
    } cases[] = {
        { "plain host", [] {}, adjusted, adjusted.adjusted(-20, -20, 20, 20), 3 },
        { "border hidden", [this] { border->hide(); }, adjusted, fallback, 0 },
        { "translucent host", [this] { host->setAttribute(Qt::WA_TranslucentBackground); }, adjusted, fallback, 0 },
        { "host with a maximize box",
            [this] { control::setNativeWindowStyle(nativeId(host.get()), WS_POPUP | WS_MAXIMIZEBOX); }, adjusted,
            fallback, 0 },
        { "no answer", [] {}, QRect(), fallback, 0 },
    };
    for (const auto& c : cases) {
        SetUp();
        host->show();
        int calls = 0;
        KCoreApplication::instance()->setAdjustedHostRectFunction([&](const QRect& rect, QWidget* widget, int& bias) {
            ++calls;
            EXPECT_EQ(rect, hostRect);
            EXPECT_EQ(widget, host.get());
            bias = 3;
            return c.answer;
        });
        c.prepare();
        border->setBiasFlag(0);
        EXPECT_EQ(border->rectFromHost(hostRect), c.expected) << c.name;
        EXPECT_EQ(border->biasFlag(), c.bias) << c.name;
        KCoreApplication::instance()->setAdjustedHostRectFunction(nullptr);
    }

    // A border without a host keeps the plain rectangle.
    QWidget owner;
    Probe orphan(&owner, nullptr, false, 20, QString());
    orphan.show();
    KCoreApplication::instance()->setAdjustedHostRectFunction([&](const QRect&, QWidget*, int&) { return adjusted; });
    EXPECT_EQ(orphan.rectFromHost(hostRect), fallback);
}

TEST_F(ShadowBorderTest, ChildWidgetsAndTheContentRectangleStayUnderTheMouse)
{
    host->show();
    auto* child = new QWidget(border);
    child->setGeometry(60, 60, 10, 10);
    child->show();
    border->setContentRect(QRect(120, 80, 10, 10));
    const QImage image = widgettest::grabImage(border);
    widgettest::saveArtifact(image, QStringLiteral("shadowborder_content"));
    EXPECT_EQ(qAlpha(image.pixel(65, 65)), 1);
    EXPECT_EQ(qAlpha(image.pixel(125, 85)), 1);
    EXPECT_EQ(qAlpha(image.pixel(100, 100)), 0);
}

} // namespace
