#pragma once

#include <QString>

// The style and theme of the web/JS core stand-in: the DPI factor, the skin name, theme values and
// icon files. Values are text so that this library needs no GUI module: colours as "#rrggbb" or
// "#aarrggbb", fonts as QFont::toString(), hints as decimal numbers. Thread-safe.
namespace control {

// Factor of KLiteStyle::dpiScaled; 1.0 until a test sets it.
void setDpiFactor(double factor);
double dpiFactor();

// Name answered by KDrawHelper::getCurrentSkinNameFromTheme; "default" until set.
void setSkinName(const QString& name);
QString skinName();

// Theme value under (group, key); a lookup without a value answers the caller's default.
void setThemeValue(const QString& group, const QString& key, const QString& value);
void removeThemeValue(const QString& group, const QString& key);
bool themeValue(const QString& group, const QString& key, QString* value);

// Image file that KDrawHelper::loadIcon loads for name instead of its built-in drawing.
void setThemeIconFile(const QString& name, const QString& path);
QString themeIconFile(const QString& name);

// Forgets every theme value and icon file and sets the factor back to 1 and the skin to "default".
void resetTheme();

} // namespace control
