#pragma once

#include <QString>
#include <QStringList>

/// The files last loaded by the user, newest first, at most MaxCount of
/// them, kept in the program's settings (QSettings) between runs.
class TRecentFiles {
public:
    /// How many files the list keeps.
    static constexpr int MaxCount = 8;

    /// The list as the settings hold it, newest first.
    static QStringList Files();
    /// Puts path at the top (moving it there when it is already listed) and
    /// drops what falls beyond MaxCount.
    static void Add(const QString& path);
};
