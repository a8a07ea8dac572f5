#include "widgets/kpivracommondragablewidget.h"

#include "qlolite/klitestyle.h"
#include "qlolite/kxcommonjsapi.h"
#include "qlolite/kxwebviewcontainer.h"
#include "win/winwindow.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QResizeEvent>

namespace {

bool hasSignal(const QObject* object, const char* signature)
{
    return object && object->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature)) >= 0;
}

} // namespace

KPivraCommonDragableWidget::KPivraCommonDragableWidget(QWidget* parent, const QString& name, int titleBarHeight)
    : KPivraCommonWebWidget(parent, name, pivra::base::KPivraWidgetTypeNone)
    , m_titleBarHeight(titleBarHeight)
{
}

void KPivraCommonDragableWidget::setTitleBarRect(const QRect& rect)
{
    m_dragArea = rect;
}

QRect KPivraCommonDragableWidget::titleBarRect() const
{
    return m_dragArea;
}

void KPivraCommonDragableWidget::startDragWidget()
{
    m_pressPoint = QCursor::pos();
    m_dragging = false;
    ReleaseCapture();
    // Screen points left of or above the primary screen are negative: both halves go in signed.
    SendMessageA(
        reinterpret_cast<HWND>(winId()), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(m_pressPoint.x(), m_pressPoint.y()));
}

void KPivraCommonDragableWidget::resizeEvent(QResizeEvent* event)
{
    const QRect candidate(0, 0, static_cast<int>(event->size().width() - KLiteStyle::dpiScaled(300)),
        static_cast<int>(KLiteStyle::dpiScaled(m_titleBarHeight)));
    if (candidate.isValid())
        m_dragArea = candidate;
    QWidget::resizeEvent(event);
}

void KPivraCommonDragableWidget::initWebView()
{
    KPivraCommonWebWidget::initWebView();
    QObject* api = jsApi();
    if (hasSignal(api, "dragWidget()"))
        connect(api, SIGNAL(dragWidget()), this, SLOT(onDragWidget()), Qt::UniqueConnection);
    if (hasSignal(api, "setDragArea(QRect)"))
        connect(api, SIGNAL(setDragArea(QRect)), this, SLOT(onSetDragArea(QRect)), Qt::UniqueConnection);
    connectBrowserSignals();
    // The browser widget may only come with the browser, after this call.
    if (KxWebViewContainer* view = container())
        connect(view, &KxWebViewContainer::browserCreated, this, &KPivraCommonDragableWidget::connectBrowserSignals,
            Qt::UniqueConnection);
}

void KPivraCommonDragableWidget::connectBrowserSignals()
{
    KxWebViewContainer* view = container();
    QWidget* browser = view ? view->browserWidget() : nullptr;
    if (!browser)
        return;
    if (hasSignal(browser, "browserMouseMove(QPoint)"))
        connect(
            browser, SIGNAL(browserMouseMove(QPoint)), this, SLOT(onCefViewMouseMove(QPoint)), Qt::UniqueConnection);
    if (hasSignal(browser, "browserLbuttonUp(QPoint)"))
        connect(browser, SIGNAL(browserLbuttonUp(QPoint)), this, SLOT(onCefViewMouseLButtonUp(QPoint)),
            Qt::UniqueConnection);
}

bool KPivraCommonDragableWidget::movedFarEnough() const
{
    return (m_pressPoint - QCursor::pos()).manhattanLength() > QApplication::startDragDistance();
}

bool KPivraCommonDragableWidget::webViewEventFilter(QEvent* event)
{
    if (m_dragging) {
        if (event->type() == QEvent::MouseMove && movedFarEnough())
            startDragWidget();
        else if (event->type() == QEvent::MouseButtonRelease)
            m_dragging = false;
    } else if (event->type() == QEvent::MouseButtonPress) {
        // A press in the drag area arms a drag; the move starts once the mouse went far enough,
        // so that a click on the page there stays a click.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_dragArea.contains(mapFromGlobal(mouse->globalPos()))) {
            m_pressPoint = QCursor::pos();
            m_dragging = true;
        }
    }
    return KPivraCommonWebWidget::webViewEventFilter(event);
}

void KPivraCommonDragableWidget::cefWinMessage(uint window, uint message, uint wParam, uint lParam)
{
    if (!m_dragArea.isEmpty()) {
        if (message == WM_MOUSEMOVE && wParam == MK_LBUTTON) {
            const QPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            if (m_dragArea.contains(point))
                startDragWidget();
        }
    } else if (m_dragging) {
        if (message == WM_MOUSEMOVE) {
            if (movedFarEnough())
                startDragWidget();
        } else if (message == WM_LBUTTONUP || message == WM_CAPTURECHANGED) {
            m_dragging = false;
        }
    }
    KPivraCommonWebWidget::cefWinMessage(window, message, wParam, lParam);
}

void KPivraCommonDragableWidget::onDragWidget()
{
    m_pressPoint = QCursor::pos();
    m_dragging = true;
}

void KPivraCommonDragableWidget::onSetDragArea(const QRect& rect)
{
    const KxWebViewContainer* view = container();
    if (KLiteStyle::dpi() >= 1.5 || (view && view->scalesPageCoordinates()))
        m_dragArea = KLiteStyle::dpiScaledRect(rect);
    else
        m_dragArea = rect;
}

void KPivraCommonDragableWidget::onCefViewMouseLButtonUp(QPoint)
{
    m_dragging = false;
}

void KPivraCommonDragableWidget::onCefViewMouseMove(QPoint)
{
    if (m_dragging && movedFarEnough())
        startDragWidget();
}
