#include "widgets/kpivralitebubble.h"

#include "qlolite/klitestyle.h"
#include "widgets/kpivralitebubblecontent.h"
#include "widgets/kpivralitebubblehandler.h"
#include "widgets/kpivrapluginloadclosebutton.h"
#include "widgets/litebubblesupport.h"

#include <QEvent>
#include <QLayout>

KPivraLiteBubble::KPivraLiteBubble(QWidget* anchor, KPivraLiteBubbleHandler* handler, KShadowArrowType type)
    : QWidget(anchor)
    , m_handler(handler)
    , m_margin(litebubble::dpiInt(12))
    , m_shadowWidth(litebubble::dpiInt(12))
    , m_anchor(anchor)
    , m_arrowType(type)
{
    litebubble::setupWindow(this, anchor);
    setFixedSize(static_cast<int>(KLiteStyle::dpiScaled(234) + 2 * m_shadowWidth),
        static_cast<int>(KLiteStyle::dpiScaled(142) + 2 * m_shadowWidth));
}

KPivraLiteBubble::~KPivraLiteBubble()
{
    if (m_anchor)
        m_anchor->removeEventFilter(this);
}

void KPivraLiteBubble::ensureInited()
{
    if (m_inited)
        return;
    litebubble::setupLayout(this);
    if (!m_content) {
        m_content = new KPivraLiteBubbleContent(this, m_handler);
        m_content->setupUi();
    }
    layout()->addWidget(m_content);
    // Titles set before the content existed.
    m_content->setMainTitle(m_mainTitle);
    m_content->setSubTitle(m_subTitle);
    setupMaterial();
    litebubble::installShape(this, m_arrowType, m_shadowWidth);
    m_inited = true;
}

bool KPivraLiteBubble::adjustPos()
{
    return true;
}

void KPivraLiteBubble::setupMaterial() { }

KPivraPluginLoadCloseButton* KPivraLiteBubble::closeButton()
{
    if (!m_closeButton)
        m_closeButton = new KPivraPluginLoadCloseButton(this);
    m_closeButton->setVisible(true);
    return m_closeButton;
}

void KPivraLiteBubble::showItSelf()
{
    if (m_mayShowItSelf && adjustPos())
        show();
}

int KPivraLiteBubble::margin() const
{
    return m_margin;
}

int KPivraLiteBubble::shadowWidth() const
{
    return m_shadowWidth;
}

int KPivraLiteBubble::getTabType() const
{
    return m_tabType;
}

bool KPivraLiteBubble::hasOptionalText() const
{
    return m_hasOptionalText;
}

void KPivraLiteBubble::setHasOptionalText(bool hasText)
{
    m_hasOptionalText = hasText;
}

KPivraLiteBubbleHandler* KPivraLiteBubble::handler() const
{
    return m_handler;
}

void KPivraLiteBubble::setMainTitle(const QString& title)
{
    m_mainTitle = title;
    if (m_content)
        m_content->setMainTitle(title);
}

void KPivraLiteBubble::setSubTitle(const QString& subTitle)
{
    m_subTitle = subTitle;
    if (m_content)
        m_content->setSubTitle(subTitle);
}

void KPivraLiteBubble::setShowCloseButton(bool show)
{
    m_showCloseButton = show;
}

void KPivraLiteBubble::updateCloseButtonPos()
{
    if (m_closeButton)
        litebubble::placeCloseButton(this, m_closeButton, m_margin);
}

bool KPivraLiteBubble::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_anchor) {
        if (event->type() == QEvent::Hide) {
            hide();
        } else if (event->type() == QEvent::ParentChange) {
            hide();
            deleteLater();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KPivraLiteBubble::showEvent(QShowEvent* event)
{
    m_mayShowItSelf = false;
    ensureInited();
    if (m_showCloseButton && !m_closeButton) {
        m_closeButton = new KPivraPluginLoadCloseButton(this);
        m_closeButton->setVisible(true);
        connect(m_closeButton, &KPivraPluginLoadCloseButton::clicked, this, &KPivraLiteBubble::close);
        updateCloseButtonPos();
    }
    adjustPos();
    QWidget::showEvent(event);
}

void KPivraLiteBubble::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
}

void KPivraLiteBubble::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
}
