#pragma once

#include <QString>

// Desktop shortcuts. On this platform a shortcut is a freedesktop entry file ("<name>.desktop") in the
// user's desktop folder.
class KDesktopShortcut {
public:
    // The file suffix of a shortcut, with its dot.
    static QString fileSuffix();

    static bool createDesktopShortCut(const QString& target, const QString& arguments, const QString& workingDir,
        const QString& iconPath, const QString& description, const QString& shortcutPath, int iconIndex,
        QString& error);
    // Removes the shortcut of that name from the desktop; false when there is none.
    static bool deleteDesktopShortcut(const QString& name);
    static bool resolveDesktopShortcut(
        const QString& name, QString& target, QString& arguments, QString& iconPath, int& iconIndex, QString& error);
};
