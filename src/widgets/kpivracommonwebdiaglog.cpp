#include "widgets/kpivracommonwebdiaglog.h"

#include "qlolite/klitestyle.h"
#include "qlolite/kxcommonjsapi.h"
#include "qlolite/kxwebviewcontainer.h"
#include "widgets/kxcommonwebshadowborder.h"
#include "win/winwindow.h"

#include <QEvent>

namespace {

const int kEscapeKey = 27;

bool hasSignal(const QObject* object, const char* signature)
{
    return object && object->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature)) >= 0;
}

} // namespace

KPivraCommonWebDiaglog::KPivraCommonWebDiaglog(QWidget* parent, const QString& name, bool)
    : KPivraCommonDragableWidget(parent, name, 0)
{
    setDialogMode(true);
    setNeedClone(false);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_shadowBorder
        = new KxCommonWebShadowBorder(this, this, false, static_cast<int>(KLiteStyle::dpiScaled(20)), QString());
    m_shadowBorder->setBorderRadius(static_cast<int>(KLiteStyle::dpiScaled(4)));
}

KxCommonWebShadowBorder* KPivraCommonWebDiaglog::shadowBorder() const
{
    return m_shadowBorder;
}

bool KPivraCommonWebDiaglog::event(QEvent* event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange) && internalWinId()) {
        // The system animates and snaps only windows that say they could be maximised.
        const HWND window = reinterpret_cast<HWND>(internalWinId());
        const LONG style = GetWindowLongW(window, GWL_STYLE);
        if (style != 0 && ((style & WS_POPUP) == 0 || (style & WS_MAXIMIZEBOX) == 0))
            SetWindowLongW(window, GWL_STYLE, style | WS_POPUP | WS_MAXIMIZEBOX);
    }
    return QWidget::event(event);
}

void KPivraCommonWebDiaglog::initWebView()
{
    KPivraCommonDragableWidget::initWebView();
    QObject* api = jsApi();
    if (hasSignal(api, "webPageInitialed()"))
        connect(api, SIGNAL(webPageInitialed()), this, SLOT(onWebLoadFinished()), Qt::UniqueConnection);
    if (hasSignal(api, "webScriptReady()"))
        connect(api, SIGNAL(webScriptReady()), this, SLOT(onWebLoadFinished()), Qt::UniqueConnection);
    if (hasSignal(api, "hideCloseButton()"))
        connect(api, SIGNAL(hideCloseButton()), this, SLOT(onHideCloseBtn()), Qt::UniqueConnection);
    if (KxWebViewContainer* view = container())
        connect(view, SIGNAL(keyBoardEvent(int, int, int)), this, SLOT(onKeyBoardEvent(int, int, int)),
            Qt::UniqueConnection);
}

void KPivraCommonWebDiaglog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}

void KPivraCommonWebDiaglog::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
}

void KPivraCommonWebDiaglog::resizeEvent(QResizeEvent* event)
{
    // Past the draggable base: a dialog has no title-bar strip; its drag area comes from the page.
    QWidget::resizeEvent(event);
}

void KPivraCommonWebDiaglog::onKeyBoardEvent(int type, int key, int)
{
    if (type == 0 && key == kEscapeKey && isVisible())
        closeWindow(0);
}
