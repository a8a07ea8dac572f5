#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPainterPath>
#include <QString>

class QPainter;
class QRect;
class QStyleOption;

// Theme lookups and drawing helpers of the web/JS core library. A lookup answers the theme's value
// under (group, key) and the caller's default where the theme has none. GUI thread only.
class KDrawHelper {
public:
    KDrawHelper() = delete;

    static QColor getColorFromTheme(
        const QString& group, const QString& key, const QColor& defaultValue = QColor(), bool fromSkin = true);
    // The three flags force bold, italic and underline on the answer.
    static QFont getFontFromTheme(const QString& group, const QString& key, const QFont& defaultValue = QFont(),
        bool bold = false, bool italic = false, bool underline = false);
    static int getHintFromTheme(const QString& group, const QString& key, int defaultValue = 0);
    static QString getCurrentSkinNameFromTheme();

    // The icon of a name; "a;b;c;d" gives one icon whose Normal, Active (hover), Selected (pressed)
    // and Disabled modes are a, b, c and d (missing modes fall back to a). An unknown name gives a
    // null icon.
    static QIcon loadIcon(const QString& names);
    // The icon tinted for the theme group; the stand-in theme has no icon styles, so the icon itself.
    static QIcon bindIconStyleColor(const QIcon& icon, const QString& group);

    // Fills rect with the group's colour under key; without one, with the option's window colour.
    static void drawBackGround(QPainter* painter, const QRect& rect, const QString& group, const QStyleOption* option,
        const QString& key = QStringLiteral("background"));
    // Paints icon into rect; with followState the mode follows the option's state (disabled,
    // pressed, hovered). A non-empty text is drawn centred over the icon.
    static void drawIcon(QPainter* painter, const QRect& rect, const QIcon& icon, const QStyleOption* option,
        bool followState = true, const QString& text = QString());
    // A rounded rectangle over rect with corner radius.
    static QPainterPath getBoundPath2(const QRect& rect, int radius);
};
