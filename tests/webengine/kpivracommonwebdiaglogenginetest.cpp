/*
 * Opens a web dialog on a page in the real web engine and sends made-up mouse and key events to
 * the widget that draws the page. It checks that they come out as signals of the view and the
 * container, and that Escape ends the dialog. The page's pageReady call becomes webPageInitialed,
 * on which the dialog shows the view; openDialog() waits for that before a test sends its events.
 */
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/webengine/kxwebenginebackend.h"
#include "storestub/storestubserver.h"
#include "support/stubjsapi.h"
#include "support/testenvironment.h"
#include "widgets/kpivracommonwebdiaglog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>

namespace {

constexpr int kTimeoutMs = 30000;

// The page says when its script runs; the dialog then shows it.
class EngineApi : public pivratest::StubJsApi {
    Q_OBJECT
public:
    using pivratest::StubJsApi::StubJsApi;

public slots:
    void pageReady(KxWebViewJSContext&) { emit webPageInitialed(); }
};

class EngineDialog : public KPivraCommonWebDiaglog {
    Q_OBJECT
public:
    EngineDialog()
        : KPivraCommonWebDiaglog(nullptr, QStringLiteral("enginedialog"), false)
    {
    }
    // Connects nothing itself; reacting to webPageInitialed is left to the dialog's base class.
    qlolite::KxCommonJsApi* createJsApi(KxWebViewContainer* view, KxWebViewCefJsApiFlag) override
    {
        return new EngineApi(view, this);
    }
};

class WebDialogEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pivratest::installStoreModules());
        KxWebEngineBackend::install();
        ASSERT_TRUE(m_folder.isValid());
        QFile page(QDir(m_folder.path()).filePath(QStringLiteral("dialog.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>dialog</title></head>
<body><h1>dialog page</h1><script>pivra.call('pageReady', {});</script></body></html>
)");
        // Closing writes out buffered data, so the server finds the whole page.
        page.close();
        ASSERT_TRUE(m_server.mount(QStringLiteral("/store"), m_folder.path()));
        ASSERT_TRUE(m_server.start());
    }
    void TearDown() override
    {
        // The pointer is null if the dialog is already gone, and deleting null does nothing. A
        // dialog that is still open goes before the backend factory is reset.
        delete m_dialog.data();
        KxWebViewContainer::setBackendFactory(nullptr);
    }

    // The page's drawing widget once the dialog shows the page.
    QWidget* openDialog()
    {
        m_dialog = new EngineDialog;
        m_dialog->setGeometry(200, 150, 480, 320);
        m_dialog->show();
        m_dialog->init(m_server.url(QStringLiteral("/store/dialog.html")), QStringLiteral("engineapp"), false,
            KxWebViewCefJsApiDefault);
        QWidget* view = nullptr;
        const bool shown = pivratest::waitFor(
            [&] {
                view = m_dialog->container()->browserWidget();
                // The focus proxy is the child that takes the input, and the test sends its events
                // there, so being shown is not enough.
                return view && m_dialog->stackedLayout()->currentWidget() == view && view->focusProxy();
            },
            kTimeoutMs);
        // After a time-out "view" may still point to a widget that was never shown, so the result
        // depends on "shown".
        return shown ? view : nullptr;
    }

    QTemporaryDir m_folder;
    storestub::StoreStubServer m_server;
    // Turns null when the dialog is destroyed, even by itself, which is how the test sees that it
    // has closed.
    QPointer<EngineDialog> m_dialog;
};

TEST_F(WebDialogEngineTest, EscapeInThePageClosesTheDialogAndHeldMovesReachIt)
{
    QWidget* view = openDialog();
    ASSERT_NE(view, nullptr);
    QWidget* drawing = view->focusProxy();

    // The view is held as a plain QWidget, which does not declare these signals, so they are
    // connected by name.
    QSignalSpy moves(view, SIGNAL(browserMouseMove(QPoint)));
    QSignalSpy ups(view, SIGNAL(browserLbuttonUp(QPoint)));
    const QPoint at(40, 30);
    // A move with the left button held: no button changed, but the left one is in the set of
    // pressed buttons.
    QMouseEvent move(QEvent::MouseMove, at, drawing->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(drawing, &move);
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, drawing->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(drawing, &release);
    ASSERT_EQ(moves.size(), 1);
    // The signal gives the position in the view's coordinates, while the event had the drawing
    // widget's; mapping through the screen holds even if their corners differ.
    EXPECT_EQ(moves[0][0].toPoint(), view->mapFromGlobal(drawing->mapToGlobal(at)));
    EXPECT_EQ(ups.size(), 1);

    QSignalSpy keys(m_dialog->container(), &KxWebViewContainer::keyBoardEvent);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(drawing, &enter);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0][0].toInt(), 0);
    EXPECT_EQ(keys[0][1].toInt(), 13);
    // Return must leave the dialog open, so that its end below can be put down to Escape.
    EXPECT_FALSE(m_dialog.isNull());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(drawing, &escape);
    // The dialog need not be destroyed inside sendEvent, so the test keeps waiting for it.
    EXPECT_TRUE(pivratest::waitFor([&] { return m_dialog.isNull(); }, kTimeoutMs));
}

} // namespace

#include "kpivracommonwebdiaglogenginetest.moc"
