/*
 * Fills a text bubble with one word-wrapped label of rich text. setupUi() creates the label and
 * has to run before setContent(), which drops its text while there is no label. The text colour is
 * applied again at each paint.
 */
#include "widgets/kpivralitebubbletextcontent.h"

#include "qlolite/klitestyle.h"
#include "widgets/kpivralitetextbubble.h"
#include "widgets/litebubblesupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using litebubble::dpiInt;

KPivraLiteBubbleTextContent::KPivraLiteBubbleTextContent(KPivraLiteTextBubble* bubble)
    : QWidget(bubble)
    , m_bubble(bubble)
{
}

void KPivraLiteBubbleTextContent::setContent(const QString& text)
{
    if (!m_label)
        return;
    // Both strings go into one arg() call, which fills the places in a single pass, so a "%1"
    // inside the caller's text stays as it is.
    m_label->setText(QStringLiteral("<p style=\"line-height:%1px;\">%2</p>")
                         .arg(QString::number(KLiteStyle::dpiScaled(22), 'g'), text));
}

void KPivraLiteBubbleTextContent::setupUi()
{
    // A content without a bubble uses the scaled 12.
    const int margin = m_bubble ? m_bubble->margin() : dpiInt(12);
    auto* layout = new QVBoxLayout(this);
    // The bubble's margin is scaled already; scaling it again is how these bubbles are laid out.
    layout->setContentsMargins(KLiteStyle::dpiScaledMargins(margin));
    layout->setSpacing(0);
    auto* row = new QHBoxLayout;
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setMargin(margin);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(dpiInt(12));
    m_label->setFont(font);
    row->addWidget(m_label);
    row->addSpacing(dpiInt(8));
    layout->addLayout(row);
}

void KPivraLiteBubbleTextContent::setupBgColor()
{
    if (m_label)
        litebubble::applyTextColour(m_label);
}

void KPivraLiteBubbleTextContent::paintEvent(QPaintEvent* event)
{
    setupBgColor();
    QWidget::paintEvent(event);
}
