#include "qlolite/kdrawhelper.h"

#include "control/themecontrol.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QVector>

namespace {

const int spriteFrames = 30;

// The built-in pictures of the stand-in theme, drawn at whatever size is asked so that they stay
// crisp at every DPI factor.
bool isBuiltinIcon(const QString& name)
{
    return name == QLatin1String("dialogbox_close_m_16") || name == QLatin1String("dialogbox_close_m_16_hover")
        || name == QLatin1String("dialogbox_close_m_16_click") || name == QLatin1String("dialogbox_close_m_16_disable")
        || name == QLatin1String("open_directly");
}

void drawCloseIcon(QPainter* painter, const QRectF& rect, const QString& name)
{
    QColor cross(0x7d, 0x85, 0x90);
    QColor circle(Qt::transparent);
    if (name.endsWith(QLatin1String("_hover"))) {
        cross = QColor(0x4a, 0x51, 0x60);
        circle = QColor(0, 0, 0, 20);
    } else if (name.endsWith(QLatin1String("_click"))) {
        cross = QColor(0x26, 0x2e, 0x3e);
        circle = QColor(0, 0, 0, 41);
    } else if (name.endsWith(QLatin1String("_disable"))) {
        cross = QColor(0xc8, 0xcc, 0xd2);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(circle);
    painter->drawEllipse(rect);
    const qreal side = qMin(rect.width(), rect.height());
    const qreal arm = side * 0.25;
    const QPointF c = rect.center();
    QPen pen(cross, qMax<qreal>(1.0, side / 12.0));
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
    painter->drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
}

// A strip of spinner frames side by side; frame k turns the arc by 12 degrees times k.
void drawSprite(QPainter* painter, const QRectF& rect)
{
    const qreal frameWidth = rect.width() / spriteFrames;
    const qreal radius = qMin(frameWidth, rect.height()) * 0.35;
    const qreal penWidth = qMax<qreal>(2.0, radius / 4.0);
    const QColor colour(0x41, 0x7f, 0xf9);
    for (int k = 0; k < spriteFrames; ++k) {
        const QPointF centre(rect.left() + k * frameWidth + frameWidth / 2, rect.center().y());
        const QRectF circle(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
        QColor faint = colour;
        faint.setAlpha(50);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(faint, penWidth));
        painter->drawEllipse(circle);
        QPen pen(colour, penWidth);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        painter->drawArc(circle, (90 - 12 * k) * 16, -100 * 16);
    }
}

class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(const QString& name)
        : m_name(name)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        if (m_name == QLatin1String("open_directly"))
            drawSprite(painter, rect);
        else
            drawCloseIcon(painter, rect, m_name);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(m_name); }
    QString key() const override { return QStringLiteral("pivradrawn"); }

private:
    QString m_name;
};

// One icon per mode: Normal, Active, Selected, Disabled; a missing mode uses the first.
class ModeIconEngine : public QIconEngine {
public:
    explicit ModeIconEngine(const QVector<QIcon>& icons)
        : m_icons(icons)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        iconFor(mode).paint(painter, rect, Qt::AlignCenter, QIcon::Normal, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return iconFor(mode).pixmap(size, QIcon::Normal, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return iconFor(mode).actualSize(size, QIcon::Normal, state);
    }

    QIconEngine* clone() const override { return new ModeIconEngine(m_icons); }
    QString key() const override { return QStringLiteral("pivramodes"); }

private:
    QIcon iconFor(QIcon::Mode mode) const
    {
        int index = 0;
        switch (mode) {
        case QIcon::Active:
            index = 1;
            break;
        case QIcon::Selected:
            index = 2;
            break;
        case QIcon::Disabled:
            index = 3;
            break;
        case QIcon::Normal:
            break;
        }
        return index < m_icons.size() && !m_icons.at(index).isNull() ? m_icons.at(index) : m_icons.value(0);
    }

    QVector<QIcon> m_icons;
};

QIcon loadOneIcon(const QString& name)
{
    const QString file = control::themeIconFile(name);
    if (!file.isEmpty())
        return QFileInfo::exists(file) ? QIcon(file) : QIcon();
    if (isBuiltinIcon(name))
        return QIcon(new DrawnIconEngine(name));
    return QIcon();
}

} // namespace

QColor KDrawHelper::getColorFromTheme(const QString& group, const QString& key, const QColor& defaultValue, bool)
{
    QString text;
    if (!control::themeValue(group, key, &text))
        return defaultValue;
    const QColor colour(text);
    return colour.isValid() ? colour : defaultValue;
}

QFont KDrawHelper::getFontFromTheme(
    const QString& group, const QString& key, const QFont& defaultValue, bool bold, bool italic, bool underline)
{
    QFont font = defaultValue;
    QString text;
    if (control::themeValue(group, key, &text)) {
        QFont themed;
        if (themed.fromString(text))
            font = themed;
    }
    if (bold)
        font.setBold(true);
    if (italic)
        font.setItalic(true);
    if (underline)
        font.setUnderline(true);
    return font;
}

int KDrawHelper::getHintFromTheme(const QString& group, const QString& key, int defaultValue)
{
    QString text;
    if (!control::themeValue(group, key, &text))
        return defaultValue;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

QString KDrawHelper::getCurrentSkinNameFromTheme()
{
    return control::skinName();
}

QIcon KDrawHelper::loadIcon(const QString& names)
{
    const QStringList parts = names.split(QLatin1Char(';'));
    if (parts.size() == 1)
        return loadOneIcon(parts.first());
    QVector<QIcon> icons;
    for (const QString& part : parts)
        icons.append(loadOneIcon(part));
    if (icons.first().isNull())
        return QIcon();
    return QIcon(new ModeIconEngine(icons));
}

QIcon KDrawHelper::bindIconStyleColor(const QIcon& icon, const QString&)
{
    return icon;
}

void KDrawHelper::drawBackGround(
    QPainter* painter, const QRect& rect, const QString& group, const QStyleOption* option, const QString& key)
{
    if (!painter)
        return;
    const QColor fallback = option ? option->palette.color(QPalette::Window) : QColor();
    const QColor colour = getColorFromTheme(group, key, fallback);
    if (colour.isValid())
        painter->fillRect(rect, colour);
}

void KDrawHelper::drawIcon(QPainter* painter, const QRect& rect, const QIcon& icon, const QStyleOption* option,
    bool followState, const QString& text)
{
    if (!painter)
        return;
    QIcon::Mode mode = QIcon::Normal;
    if (followState && option) {
        if (!(option->state & QStyle::State_Enabled))
            mode = QIcon::Disabled;
        else if (option->state & QStyle::State_Sunken)
            mode = QIcon::Selected;
        else if (option->state & QStyle::State_MouseOver)
            mode = QIcon::Active;
    }
    icon.paint(painter, rect, Qt::AlignCenter, mode, QIcon::Off);
    if (!text.isEmpty())
        painter->drawText(rect, Qt::AlignCenter, text);
}

QPainterPath KDrawHelper::getBoundPath2(const QRect& rect, int radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return path;
}
