/*
 * Draws a shadow border, hands non-client mouse messages to the native parent window and works out
 * the border's rectangle from its host's. The rectangle kept by setContentRect() is used by the
 * paint, which covers it and the children with an almost transparent fill. rectFromHost() prefers
 * a rectangle adjusted by the application and otherwise returns the base result.
 */
#include "widgets/kxcommonwebshadowborder.h"

#include "coreapp/kcoreapplication.h"
#include "win/winwindow.h"

#include <QPainter>
#include <QRegion>

KxCommonWebShadowBorder::KxCommonWebShadowBorder(
    QWidget* parent, QWidget* host, bool stayOnTop, int thickness, const QString& styleName)
    : KLiteShadowBorder(parent, host, stayOnTop, thickness, styleName)
{
}

void KxCommonWebShadowBorder::setContentRect(const QRect& rect)
{
    m_contentRect = rect;
    update();
}

QRect KxCommonWebShadowBorder::contentRect() const
{
    return m_contentRect;
}

bool KxCommonWebShadowBorder::isNeedHide() const
{
    return false;
}

bool KxCommonWebShadowBorder::isStackUnderHost() const
{
    return true;
}

bool KxCommonWebShadowBorder::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    // Only a Windows message event carries a MSG.
    if (message && eventType == "windows_generic_MSG") {
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message >= WM_NCMOUSEMOVE && msg->message <= WM_NCXBUTTONDBLCLK) {
            // Without a window to hand it to, the message stays the border's own.
            if (HWND parent = GetParent(reinterpret_cast<HWND>(winId()))) {
                // The parent answers before this returns, and its answer becomes the result.
                // Non-client mouse messages carry screen coordinates, so nothing has to be
                // converted for the other window.
                const LRESULT answer = SendMessageW(parent, msg->message, msg->wParam, msg->lParam);
                if (result)
                    *result = static_cast<long>(answer);
                return true;
            }
        }
    }
    return KLiteShadowBorder::nativeEvent(eventType, message, result);
}

void KxCommonWebShadowBorder::paintEvent(QPaintEvent* event)
{
    if (!isNeedHide())
        KLiteShadowBorder::paintEvent(event);
    QRegion region = childrenRegion();
    region += m_contentRect;
    if (region.isEmpty())
        return;
    // Alpha 1 is invisible but keeps these pixels under the mouse on a layered window.
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 1));
    // The rectangles of a QRegion do not overlap, so no pixel is filled twice and the alpha does
    // not add up.
    for (const QRect& rect : region)
        painter.drawRect(rect);
}

void KxCommonWebShadowBorder::resizeEvent(QResizeEvent* event)
{
    KLiteShadowBorder::resizeEvent(event);
}

QRect KxCommonWebShadowBorder::rectFromHost(const QRect& hostRect)
{
    const QRect fallback = KLiteShadowBorder::rectFromHost(hostRect);
    QWidget* hostWidget = host();
    if (!isVisible() || !hostWidget || hostWidget->testAttribute(Qt::WA_TranslucentBackground))
        return fallback;
    if (const WId hostWindow = hostWidget->effectiveWinId()) {
        if (GetWindowLongA(reinterpret_cast<HWND>(hostWindow), GWL_STYLE) & WS_MAXIMIZEBOX)
            return fallback;
    }
    KCoreApplication* app = KCoreApplication::instance();
    if (!app)
        return fallback;
    int bias = 0;
    const QRect adjusted = app->adjustedHostRect(hostRect, hostWidget, bias);
    if (!adjusted.isValid())
        return fallback;
    // Reached only with a valid adjusted rectangle; the early returns above skip it.
    setBiasFlag(bias);
    const int thickness = borderThickness();
    // Grows by the thickness on each side: with a thickness of 8, a 100 by 50 rectangle becomes
    // 116 by 66 and starts 8 further left and up.
    return adjusted.marginsAdded(QMargins(thickness, thickness, thickness, thickness));
}
