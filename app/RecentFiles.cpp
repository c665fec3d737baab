/*
 * Reads and rewrites one settings entry as a whole; a missing entry reads as an empty list.
 */
#include "RecentFiles.h"

#include <QSettings>

namespace {

const QString recentFilesKey = QStringLiteral("recentFiles");

} // namespace

QStringList TRecentFiles::Files()
{
    return QSettings().value(recentFilesKey).toStringList().mid(0, MaxCount);
}

void TRecentFiles::Add(const QString& path)
{
    QStringList files = Files();
    // Removing first keeps the path listed once.
    files.removeAll(path);
    files.prepend(path);
    QSettings().setValue(recentFilesKey, files.mid(0, MaxCount));
}
