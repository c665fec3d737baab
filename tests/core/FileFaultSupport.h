#pragma once

// Helpers for the suites that save and read real files where things go
// wrong: native names, the messages of failed saves, a large generated
// outline, and a mount that goes away with its scope.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <utility>

#include <sys/mount.h>

namespace coretest {

/// The bytes the system sees for a file name.
inline QByteArray Native(const QString& path) { return QFile::encodeName(path); }

/// An outline of count lines with levels cycling 0..5, in notation.
inline QString GeneratedOutline(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1:line %2").arg(i % 6).arg(i);
    return lines.join(u';');
}

inline QString CreateErrorFor(const QString& path, const QString& reason)
{
    return "EFCreateError: Cannot create file \"" + path + "\". " + reason;
}

inline QString WriteErrorFor(const QString& path, const QString& reason)
{
    return "EFWriteError: Cannot write file \"" + path + "\". " + reason;
}

/// Unmounts a folder when it goes out of scope.
class MountGuard {
public:
    explicit MountGuard(QByteArray path) : path_(std::move(path)) {}
    ~MountGuard() { ::umount2(path_.constData(), MNT_DETACH); }
    MountGuard(const MountGuard&) = delete;
    MountGuard& operator=(const MountGuard&) = delete;

private:
    QByteArray path_;
};

} // namespace coretest
