#include "widgets/kpivralitebubblecontent.h"

#include "qlolite/kdrawhelper.h"
#include "widgets/kpivralitebubble.h"
#include "widgets/litebubblesupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using litebubble::dpiInt;

namespace {

QFont bubbleFont()
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(dpiInt(12));
    return font;
}

QLabel* makeTitleLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFixedHeight(dpiInt(20));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    label->setFont(bubbleFont());
    return label;
}

} // namespace

KPivraLiteBubbleContent::KPivraLiteBubbleContent(KPivraLiteBubble* bubble, KPivraLiteBubbleHandler*)
    : QWidget(bubble)
    , m_bubble(bubble)
{
}

void KPivraLiteBubbleContent::setMainTitle(const QString& title)
{
    if (m_titleLabel)
        m_titleLabel->setText(title);
}

void KPivraLiteBubbleContent::setSubTitle(const QString& subTitle)
{
    if (m_subTitleLabel)
        m_subTitleLabel->setText(subTitle);
}

void KPivraLiteBubbleContent::setupUi()
{
    const int margin = m_bubble ? m_bubble->margin() : dpiInt(12);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    auto* row = new QHBoxLayout;

    if (!m_subTitleLabel) {
        m_subTitleLabel = makeTitleLabel(this);
        const int inset = dpiInt(4);
        m_subTitleLabel->setContentsMargins(inset, inset, inset, inset);
        row->addWidget(m_subTitleLabel);
        row->addSpacing(dpiInt(8));
    }
    if (!m_titleLabel) {
        m_titleLabel = makeTitleLabel(this);
        row->addWidget(m_titleLabel);
        row->addStretch();
    }

    layout->addLayout(row);
    layout->addSpacing(dpiInt(8));
    setFixedSize(dpiInt(234), dpiInt(142));
}

void KPivraLiteBubbleContent::setupBgColor()
{
    if (m_subTitleLabel) {
        QPalette palette = m_subTitleLabel->palette();
        palette.setColor(QPalette::WindowText, QColor(0xff, 0xff, 0xff));
        m_subTitleLabel->setPalette(palette);
    }
    if (m_titleLabel)
        litebubble::applyTextColour(m_titleLabel);
}

QString KPivraLiteBubbleContent::localResPath(const QString&)
{
    return QString();
}

void KPivraLiteBubbleContent::paintEvent(QPaintEvent* event)
{
    setupBgColor();
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int radius = dpiInt(2);
    painter.setBrush(KDrawHelper::getColorFromTheme(
        QStringLiteral("CommonPalette"), QStringLiteral("dlg-background-01"), QColor(0xff, 0xff, 0xff), true));
    painter.drawRoundedRect(rect(), radius, radius);
    if (m_badgeOn && m_subTitleLabel) {
        painter.setBrush(KDrawHelper::getColorFromTheme(
            QStringLiteral("CommonThemePalette"), QStringLiteral("dvip-01"), QColor(0xff, 0x4e, 0x37), true));
        painter.drawRoundedRect(m_subTitleLabel->geometry(), radius, radius);
    }
    painter.end();
    QWidget::paintEvent(event);
}
