#include "win/winwindow.h"

#include "control/nativewindowcontrol.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace {

quintptr idOf(HWND window)
{
    return reinterpret_cast<quintptr>(window);
}

// The Qt window whose native id is window; never creates one.
QWindow* windowOf(HWND window)
{
    if (!window || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow* candidate : windows) {
        if (candidate->handle() && candidate->winId() == static_cast<WId>(idOf(window)))
            return candidate;
    }
    return nullptr;
}

// What a window of this kind gets from the system when nobody changed its style.
LONG defaultStyle(const QWindow* window)
{
    LONG style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    const Qt::WindowFlags flags = window->flags();
    if (flags.testFlag(Qt::FramelessWindowHint) || window->type() == Qt::Popup || window->type() == Qt::ToolTip)
        style |= WS_POPUP;
    else
        style |= WS_OVERLAPPEDWINDOW;
    return style;
}

LONG windowLong(HWND window, int index)
{
    QWindow* qwindow = windowOf(window);
    qint32 style = 0;
    const bool known = control::nativeWindowStyle(idOf(window), &style);
    if (!qwindow && !known) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index != GWL_STYLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return known ? style : defaultStyle(qwindow);
}

void startCaptionDrag(HWND window, LPARAM lParam)
{
    QPointer<QWindow> qwindow = windowOf(window);
    const QPoint press(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const QPoint start = qwindow ? qwindow->framePosition() : QPoint();
    control::beginCaptionDrag({ idOf(window), press }, [qwindow, press, start](const QPoint& cursor) {
        QCursor::setPos(cursor);
        if (qwindow)
            qwindow->setFramePosition(start + (cursor - press));
    });
}

} // namespace

BOOL ReleaseCapture()
{
    // Qt's offscreen platform has no mouse grab to give up.
    control::recordReleaseCapture();
    return 1;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    control::recordNativeMessage({ QStringLiteral("SendMessageA"), idOf(window), message, wParam, lParam });
    if (!windowOf(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (message == WM_NCLBUTTONDOWN && wParam == HTCAPTION)
        startCaptionDrag(window, lParam);
    return control::nativeMessageResult();
}

HWND GetParent(HWND window)
{
    quintptr parent = 0;
    if (control::nativeParent(idOf(window), &parent))
        return reinterpret_cast<HWND>(parent);
    QWindow* qwindow = windowOf(window);
    if (!qwindow)
        return nullptr;
    QWindow* owner = qwindow->parent() ? qwindow->parent() : qwindow->transientParent();
    return owner && owner->handle() ? reinterpret_cast<HWND>(owner->winId()) : nullptr;
}

LONG GetWindowLongW(HWND window, int index)
{
    return windowLong(window, index);
}

LONG GetWindowLongA(HWND window, int index)
{
    return windowLong(window, index);
}

LONG SetWindowLongW(HWND window, int index, LONG value)
{
    const LONG previous = windowLong(window, index);
    if (index != GWL_STYLE || (!windowOf(window) && !control::nativeWindowStyle(idOf(window), nullptr)))
        return 0;
    control::setNativeWindowStyle(idOf(window), value);
    control::recordStyleWrite({ idOf(window), value });
    return previous;
}

namespace winwindow {

LRESULT sendToNativeWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    control::recordNativeMessage({ QStringLiteral("SendMessageW"), idOf(window), message, wParam, lParam });
    if (!windowOf(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return control::nativeMessageResult();
}

} // namespace winwindow
