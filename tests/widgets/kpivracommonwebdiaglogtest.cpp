#include "widgets/kpivracommonwebdiaglog.h"
#include "control/themecontrol.h"
#include "dragtestsupport.h"
#include "widgets/kpivradialogclosebutton.h"
#include "widgets/kxcommonwebshadowborder.h"
#include "widgettestsupport.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

using namespace dragtest;

namespace {

class TestDialog : public KPivraCommonWebDiaglog {
public:
    TestDialog()
        : KPivraCommonWebDiaglog(nullptr, QStringLiteral("dialogshop"), true)
    {
    }
    qlolite::KxCommonJsApi* createJsApi(KxWebViewContainer* view, KxWebViewCefJsApiFlag) override
    {
        return new TestApi(view, this);
    }
    KPivraCommonJsApi* api() const { return static_cast<KPivraCommonJsApi*>(jsApi()); }
};

class WebDialogTest : public testing::Test {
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
        delete dialog.data();
        control::resetTheme();
    }

    // A dialog whose browser has been created; shown at (300, 200) when show is true.
    TestDialog* makeDialog(bool show = true)
    {
        dialog = new TestDialog;
        dialog->setGeometry(300, 200, 400, 300);
        if (show)
            dialog->show();
        dialog->init(kPageUrl, QStringLiteral("app1"), false, KxWebViewCefJsApiDefault);
        QSignalSpy created(dialog->container(), &KxWebViewContainer::browserCreated);
        EXPECT_TRUE(pivratest::waitFor([&] { return !created.isEmpty(); }));
        settle();
        return dialog.data();
    }

    // Runs the deferred deletes that a close on a delete-on-close window posts.
    static void runDeferredDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }

    QPointer<TestDialog> dialog;
};

TEST_F(WebDialogTest, IsAFramelessSelfDeletingDialogWithAScaledShadowBorder)
{
    control::setDpiFactor(1.5);
    makeDialog(false);
    EXPECT_EQ(dialog->windowFlags(), Qt::Dialog | Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(dialog->needClone());
    EXPECT_TRUE(dialog->isDialogMode());
    EXPECT_EQ(dialog->GetWidgetType(), -1);

    KxCommonWebShadowBorder* border = dialog->shadowBorder();
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->parentWidget(), dialog.data());
    EXPECT_EQ(border->host(), dialog.data());
    EXPECT_TRUE(border->isWindow());
    EXPECT_EQ(border->borderThickness(), 30);
    EXPECT_EQ(border->borderRadius(), 6);

    // Its width gives it no drag strip: the area comes from the page only.
    dialog->show();
    dialog->resize(1000, 400);
    EXPECT_TRUE(dialog->titleBarRect().isNull());
    emit dialog->api()->setDragArea(QRect(0, 0, 200, 20));
    EXPECT_EQ(dialog->titleBarRect(), QRect(0, 0, 300, 30));
}

TEST_F(WebDialogTest, EscapeFromTheShownPageClosesAndDeletesTheDialog)
{
    const struct {
        const char* name;
        bool shown;
        int type;
        int key;
        bool closes;
    } cases[] = {
        { "escape down", true, 0, 27, true },
        { "escape while hidden", false, 0, 27, false },
        { "escape up", true, 1, 27, false },
        { "enter down", true, 0, 13, false },
    };
    for (const auto& c : cases) {
        makeDialog(c.shown);
        QSignalSpy closing(dialog.data(), &KxCommonWebWidget::windowClosing);
        dialog->container()->reportKeyBoardEvent(c.type, c.key, 0);
        runDeferredDeletes();
        EXPECT_EQ(dialog.isNull(), c.closes) << c.name;
        EXPECT_EQ(closing.size(), c.closes ? 1 : 0) << c.name;
        delete dialog.data();
    }
}

TEST_F(WebDialogTest, PageSignalsShowThePageAndHideTheCloseButton)
{
    makeDialog();
    QWidget* page = dialog->container()->browserWidget();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(dialog->stackedLayout()->currentWidget(), page);
    emit dialog->api()->webPageInitialed();
    EXPECT_EQ(dialog->stackedLayout()->currentWidget(), page);

    QSignalSpy hidden(dialog.data(), &KxCommonWebWidget::closeButtonHidden);
    emit dialog->api()->hideCloseButton();
    EXPECT_EQ(hidden.size(), 1);
    EXPECT_TRUE(dialog->isCloseButtonHidden());
}

struct StyleCase {
    const char* name;
    bool setStyle; // false: the model's default for a frameless window
    qint32 style;
    bool written;
    qint32 expected;
};

class DialogStyleTest : public WebDialogTest, public testing::WithParamInterface<StyleCase> { };

TEST_P(DialogStyleTest, ShowingAddsPopupAndMaximizeBoxWhenEitherIsMissing)
{
    const StyleCase& c = GetParam();
    dialog = new TestDialog;
    const quintptr id = nativeId(dialog.data());
    if (c.setStyle)
        control::setNativeWindowStyle(id, c.style);
    dialog->show();
    const HWND window = reinterpret_cast<HWND>(id);
    EXPECT_EQ(control::styleWrites().size(), c.written ? 1 : 0);
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE), c.expected);

    // A state change checks again.
    control::setNativeWindowStyle(id, WS_POPUP);
    dialog->setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE), WS_POPUP | WS_MAXIMIZEBOX);
}

INSTANTIATE_TEST_SUITE_P(Styles, DialogStyleTest,
    testing::Values(
        StyleCase { "Default", false, 0, true, WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_MAXIMIZEBOX },
        StyleCase { "NoStyle", true, 0, false, 0 },
        StyleCase { "PopupOnly", true, WS_POPUP, true, WS_POPUP | WS_MAXIMIZEBOX },
        StyleCase { "MaximizeBoxOnly", true, WS_MAXIMIZEBOX, true, WS_POPUP | WS_MAXIMIZEBOX },
        StyleCase { "Overlapped", true, WS_OVERLAPPEDWINDOW, true, WS_OVERLAPPEDWINDOW | WS_POPUP },
        StyleCase { "AlreadyFixed", true, WS_POPUP | WS_MAXIMIZEBOX | WS_CLIPCHILDREN, false,
            WS_POPUP | WS_MAXIMIZEBOX | WS_CLIPCHILDREN }),
    [](const testing::TestParamInfo<StyleCase>& p) { return std::string(p.param.name); });

TEST_F(WebDialogTest, TheShownDialogSitsInItsShadowWithTheCloseButtonTopRight)
{
    makeDialog(false);
    dialog->stackedLayout()->setCurrentWidget(dialog->container()->browserWidget());
    auto* close = new KPivraDialogCloseButton(dialog.data());
    const QPoint closeAt(400 - 16 - 12, 12);
    close->setGeometry(QRect(closeAt, close->sizeHint()));
    close->raise(); // over the page, which came first
    dialog->show();
    settle();

    KxCommonWebShadowBorder* border = dialog->shadowBorder();
    ASSERT_TRUE(border->isVisible());
    const int t = border->borderThickness();
    ASSERT_EQ(t, 20);
    EXPECT_EQ(border->geometry(), dialog->geometry().adjusted(-t, -t, t, t));

    const QImage shadow = widgettest::grabImage(border);
    QImage screen = shadow;
    {
        QPainter painter(&screen);
        painter.drawImage(dialog->pos() - border->pos(), widgettest::grabImage(dialog.data()));
    }
    widgettest::saveArtifact(screen, QStringLiteral("webdialog_shadow_closebutton"));

    // The shadow fades outwards from the dialog's edge on every side and leaves the far corner clear.
    const int midY = shadow.height() / 2;
    const int midX = shadow.width() / 2;
    const auto alphaAt = [&](int x, int y) { return qAlpha(shadow.pixel(x, y)); };
    EXPECT_GE(alphaAt(t - 1, midY), 40);
    EXPECT_GT(alphaAt(t - 1, midY), alphaAt(t / 2, midY));
    EXPECT_GT(alphaAt(t / 2, midY), alphaAt(1, midY));
    EXPECT_GT(alphaAt(1, midY), 0);
    EXPECT_EQ(alphaAt(shadow.width() - t, midY), alphaAt(t - 1, midY));
    EXPECT_EQ(alphaAt(midX, t - 1), alphaAt(t - 1, midY));
    EXPECT_EQ(alphaAt(midX, shadow.height() - t), alphaAt(t - 1, midY));
    EXPECT_EQ(alphaAt(0, 0), 0);
    // Under the dialog the border is clear; on the screen the dialog covers it.
    EXPECT_EQ(alphaAt(midX, midY), 0);
    EXPECT_EQ(qAlpha(screen.pixel(midX, midY)), 255);

    // The close icon's cross lies inside the button's square, top right.
    const QColor cross(0x7d, 0x85, 0x90);
    QRect found;
    for (int y = t; y < t + 60; ++y) {
        for (int x = t + 300; x < t + 400; ++x) {
            if (widgettest::near(QColor::fromRgba(screen.pixel(x, y)), cross, 12))
                found |= QRect(x, y, 1, 1);
        }
    }
    const QRect button(QPoint(t, t) + closeAt, QSize(16, 16));
    EXPECT_FALSE(found.isEmpty());
    EXPECT_TRUE(button.contains(found)) << found.x() << "," << found.y() << " " << found.width() << "x"
                                        << found.height();
    EXPECT_TRUE(found.contains(button.center()));
}

} // namespace
