#include "widgets/kpivralitebubblehandler.h"

#include "widgets/kpivralitebubble.h"

#include <QEvent>
#include <QWidget>

KPivraLiteBubbleHandler::KPivraLiteBubbleHandler(QObject* parent, bool autoHide)
    : QObject(parent)
    , m_autoHide(autoHide)
{
    if (m_autoHide) {
        m_timer.setSingleShot(true);
        m_timer.setInterval(8000);
        connect(&m_timer, &QTimer::timeout, this, &KPivraLiteBubbleHandler::onDisplayBubbleTimeOut);
    }
}

KPivraLiteBubbleHandler::~KPivraLiteBubbleHandler()
{
    if (m_bubble && !m_bubble->parent())
        delete m_bubble;
}

void KPivraLiteBubbleHandler::setTimeInterval(int ms)
{
    if (m_autoHide)
        m_timer.setInterval(ms);
}

void KPivraLiteBubbleHandler::prepareBubble()
{
    if (!m_bubble && !m_created)
        createBubble();
}

void KPivraLiteBubbleHandler::createBubble()
{
    if (m_created)
        return;
    if (m_bubble) {
        m_created = true;
        return;
    }
    QWidget* anchor = nullptr;
    for (QObject* object = parent(); object && !anchor; object = object->parent())
        anchor = qobject_cast<QWidget*>(object);
    m_bubble = new KPivraLiteBubble(anchor, this, KShadowArrowTop);
    m_bubble->installEventFilter(this);
    m_created = true;
}

bool KPivraLiteBubbleHandler::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first: a bubble being destroyed still sends events, and comparing it with
    // the guarded pointer would cast an object that is no bubble any more.
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease && watched == m_bubble)
        onBubbleClicked();
    else if (type == QEvent::Show && m_autoHide && !m_timer.isActive() && watched == m_bubble)
        m_timer.start();
    return QObject::eventFilter(watched, event);
}

void KPivraLiteBubbleHandler::onDisplayBubbleTimeOut()
{
    hideBubble();
}

void KPivraLiteBubbleHandler::hideBubble()
{
    if (!m_bubble)
        return;
    m_bubble->removeEventFilter(this);
    m_bubble->hide();
    m_bubble->deleteLater();
    m_bubble = nullptr;
}

void KPivraLiteBubbleHandler::onBubbleClicked() { }

KPivraLiteBubble* KPivraLiteBubbleHandler::bubble() const
{
    return m_bubble;
}
