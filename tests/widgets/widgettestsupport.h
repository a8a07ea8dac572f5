#pragma once

#include "control/themecontrol.h"
#include "support/testenvironment.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <ostream>
#include <string>

inline void PrintTo(const QColor& colour, std::ostream* os)
{
    *os << colour.name(QColor::HexArgb).toStdString();
}

// Helpers the widget tests share: grabbing what a user would see, keeping the pictures for a
// person to look at, and the two themes.
namespace widgettest {

// Runs the posted events a few times: a layout that changes posts a request to its parent's layout,
// which is handled one round later.
inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

inline QImage grabImage(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

inline void saveArtifact(const QImage& image, const QString& name)
{
    const QString dir = pivratest::artifactDir() + QStringLiteral("/widgets");
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A window and the tool windows above it, composed as they sit on the screen.
inline QImage composeScreen(QWidget* window, const QList<QWidget*>& above)
{
    QImage screen = grabImage(window);
    QPainter painter(&screen);
    for (QWidget* w : above)
        painter.drawImage(w->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), grabImage(w));
    return screen;
}

struct Theme {
    const char* name;
    bool dark;
    QColor dialogBackground;
    QColor pageBackground;
    QColor tipsText;
};

inline const Theme lightTheme { "light", false, QColor(0xff, 0xff, 0xff), QColor(0xf5, 0xf6, 0xf7),
    QColor(0x44, 0x4e, 0x63) };
inline const Theme darkTheme { "dark", true, QColor(0x2b, 0x2d, 0x31), QColor(0x1f, 0x20, 0x23),
    QColor(0xe0, 0xe2, 0xe6) };

inline void PrintTo(const Theme& theme, std::ostream* os)
{
    *os << theme.name;
}

// The suite's common groups for a theme; widget groups are set by each test.
inline void applyTheme(const Theme& theme)
{
    control::setSkinName(QString::fromLatin1(theme.name));
    control::setThemeValue(
        QStringLiteral("CommonPalette"), QStringLiteral("dlg-background-01"), theme.dialogBackground.name());
    control::setThemeValue(QStringLiteral("PivraBaseConfig"), QStringLiteral("is-dark-skin"),
        theme.dark ? QStringLiteral("1") : QStringLiteral("0"));
}

inline std::string dpiName(double factor)
{
    return "Dpi" + std::to_string(int(factor * 100 + 0.5));
}

inline QString writeSolidPng(const QString& dir, const QString& name, const QColor& colour, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

// Colour distance that ignores the small shifts of antialiasing.
inline bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace widgettest
