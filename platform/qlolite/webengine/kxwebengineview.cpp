#include "qlolite/webengine/kxwebengineview.h"

#include "qlolite/kxwebviewcontainer.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>

KxWebEngineView::KxWebEngineView(KxWebViewContainer* container)
    : QWebEngineView(container)
    , m_container(container)
{
}

int KxWebEngineView::virtualKeyOf(int qtKey)
{
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

bool KxWebEngineView::event(QEvent* event)
{
    // The engine draws the page in a child widget it makes (and may replace) itself.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child && child->isWidgetType()) {
            child->removeEventFilter(this);
            child->installEventFilter(this);
        }
    }
    return QWebEngineView::event(event);
}

bool KxWebEngineView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() != Qt::NoButton)
            emit browserMouseMove(mapFromGlobal(mouse->globalPos()));
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            emit browserLbuttonUp(mapFromGlobal(mouse->globalPos()));
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int code = virtualKeyOf(key->key());
        if (code && m_container)
            m_container->reportKeyBoardEvent(
                event->type() == QEvent::KeyPress ? 0 : 1, code, static_cast<int>(key->modifiers()));
        break;
    }
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}
