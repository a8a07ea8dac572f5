/*
 * Builds a hint window in two steps: the constructor sets up the window and its fixed width, and
 * the first show runs ensureInited(), which makes the layout, content and shape and fits the
 * height. Text given earlier waits in m_text. When the anchor hides, eventFilter() hides the
 * bubble; when the anchor gets another parent, the bubble is also deleted.
 */
#include "widgets/kpivralitetextbubble.h"

#include "qlolite/klitestyle.h"
#include "widgets/kpivralitebubblehandler.h"
#include "widgets/kpivralitebubbletextcontent.h"
#include "widgets/kpivrapluginloadclosebutton.h"
#include "widgets/litebubblesupport.h"

#include <QEvent>
#include <QLayout>

KPivraLiteTextBubble::KPivraLiteTextBubble(QWidget* anchor, KPivraLiteBubbleHandler* handler, KShadowArrowType type)
    : QWidget(anchor)
    , m_handler(handler)
    , m_margin(litebubble::dpiInt(12))
    , m_shadowWidth(litebubble::dpiInt(12))
    , m_anchor(anchor)
    , m_arrowType(type)
{
    litebubble::setupWindow(this, anchor);
    // One shadow width is added on each side: at a scale of 1 this gives 204 + 2 * 12 = 228.
    setFixedWidth(static_cast<int>(KLiteStyle::dpiScaled(204) + 2 * m_shadowWidth));
}

KPivraLiteTextBubble::~KPivraLiteTextBubble()
{
    // A QPointer, so it is null once the anchor is destroyed.
    if (m_anchor)
        m_anchor->removeEventFilter(this);
}

void KPivraLiteTextBubble::ensureInited()
{
    if (m_inited)
        return;
    litebubble::setupLayout(this);
    if (!m_content) {
        m_content = new KPivraLiteBubbleTextContent(this);
        m_content->setupUi();
    }
    layout()->addWidget(m_content);
    // Text set before the content existed.
    m_content->setContent(m_text);
    setupMaterial();
    litebubble::installShape(this, m_arrowType, m_shadowWidth);
    m_inited = true;
    fitHeight();
}

void KPivraLiteTextBubble::fitHeight()
{
    // The centred layout gives the content its preferred size, which measures the wrapped text at
    // a wider width than the bubble's; fix the content to the height it needs at the bubble's width.
    m_content->layout()->activate();
    // A result of 0 or less leaves the height unfixed; Qt returns -1 when the height does not
    // depend on the width.
    const int height = m_content->heightForWidth(width());
    if (height > 0)
        m_content->setFixedHeight(height);
    layout()->activate();
    resize(width(), layout()->totalSizeHint().height());
}

bool KPivraLiteTextBubble::adjustPos()
{
    return true;
}

void KPivraLiteTextBubble::setupMaterial() { }

KPivraPluginLoadCloseButton* KPivraLiteTextBubble::closeButton()
{
    // A button first made here keeps showEvent() from making, connecting and placing its own.
    if (!m_closeButton)
        m_closeButton = new KPivraPluginLoadCloseButton(this);
    m_closeButton->setVisible(true);
    return m_closeButton;
}

void KPivraLiteTextBubble::showItSelf()
{
    // The flag falls at the first show, so a bubble that was shown once and hidden is not shown
    // again by this call. A derived adjustPos() can refuse as well.
    if (m_mayShowItSelf && adjustPos())
        show();
}

int KPivraLiteTextBubble::margin() const
{
    return m_margin;
}

int KPivraLiteTextBubble::shadowWidth() const
{
    return m_shadowWidth;
}

KPivraLiteBubbleHandler* KPivraLiteTextBubble::handler() const
{
    return m_handler;
}

void KPivraLiteTextBubble::setContent(const QString& text)
{
    m_text = text;
    if (m_content) {
        m_content->setContent(text);
        fitHeight();
    }
}

void KPivraLiteTextBubble::updateCloseButtonPos()
{
    if (m_closeButton)
        litebubble::placeCloseButton(this, m_closeButton, m_margin);
}

bool KPivraLiteTextBubble::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_anchor) {
        if (event->type() == QEvent::Hide) {
            hide();
        } else if (event->type() == QEvent::ParentChange) {
            hide();
            // Deferred, because the bubble's own filter is still running.
            deleteLater();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KPivraLiteTextBubble::showEvent(QShowEvent* event)
{
    m_mayShowItSelf = false;
    ensureInited();
    if (!m_closeButton) {
        m_closeButton = new KPivraPluginLoadCloseButton(this);
        m_closeButton->setVisible(true);
        connect(m_closeButton, &KPivraPluginLoadCloseButton::clicked, this, &KPivraLiteTextBubble::close);
        updateCloseButtonPos();
    }
    // showItSelf() positions the bubble before its first initialisation; this second call works
    // with the fitted size, and its answer is ignored.
    adjustPos();
    QWidget::showEvent(event);
}

void KPivraLiteTextBubble::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
}

void KPivraLiteTextBubble::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
}
