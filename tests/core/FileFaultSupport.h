#pragma once

// Helpers for the suites that save and read real files where things go
// wrong: native names, the messages of failed saves, a large generated
// outline, and a mount that goes away with its scope.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>

#include <utility>

#include <cstdlib>

#include <sys/mount.h>
#include <sys/stat.h>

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
    return QStringLiteral("EFCreateError: Cannot create file \"") + path + QStringLiteral("\". ") + reason;
}

inline QString WriteErrorFor(const QString& path, const QString& reason)
{
    return QStringLiteral("EFWriteError: Cannot write file \"") + path + QStringLiteral("\". ") + reason;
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

/// Points the saves of this process, and of the children it forks, at a
/// state folder of their own for the recovery files that cannot lie beside
/// their file, so that no test touches the user's own; any user may write
/// there (a save as nobody too). The old setting comes back at the end.
class StateFolderGuard {
public:
    StateFolderGuard()
    {
        const QByteArray old = qgetenv("XDG_STATE_HOME");
        hadOld_ = qEnvironmentVariableIsSet("XDG_STATE_HOME");
        old_ = old;
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
        QDir(dir_.path()).mkpath(QStringLiteral("state"));
        ::chmod(QFile::encodeName(Folder()).constData(), 01777);
        qputenv("XDG_STATE_HOME", QFile::encodeName(Folder()));
    }
    ~StateFolderGuard()
    {
        if (hadOld_)
            qputenv("XDG_STATE_HOME", old_);
        else
            qunsetenv("XDG_STATE_HOME");
    }
    StateFolderGuard(const StateFolderGuard&) = delete;
    StateFolderGuard& operator=(const StateFolderGuard&) = delete;

    /// The folder XDG_STATE_HOME names.
    QString Folder() const { return dir_.filePath(QStringLiteral("state")); }
    /// Where the saves keep recovery files there.
    QString RecoveryFolder() const { return Folder() + QStringLiteral("/zelm/recovery"); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
    bool hadOld_ = false;
};

} // namespace coretest
