#include "FileChangeWatch.h"

#include <QFileInfo>

namespace {

/// How long a file must stay unchanged before the change is reported: a
/// program that saves writes in several steps.
constexpr int settleMilliseconds = 150;

} // namespace

TFileChangeWatch::TFileChangeWatch(QObject* parent) : QObject(parent)
{
    settle_.setSingleShot(true);
    settle_.setInterval(settleMilliseconds);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &TFileChangeWatch::Noticed);
    connect(&settle_, &QTimer::timeout, this, &TFileChangeWatch::Settled);
}

void TFileChangeWatch::Watch(const QString& path)
{
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    settle_.stop();
    file_ = path;
    if (!path.isEmpty())
        watcher_.addPath(path);
}

void TFileChangeWatch::Pause()
{
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    settle_.stop();
}

void TFileChangeWatch::Resume()
{
    if (!file_.isEmpty() && !watcher_.files().contains(file_))
        watcher_.addPath(file_);
}

void TFileChangeWatch::Noticed()
{
    // A file replaced by a rename is no longer watched: watch its successor.
    Resume();
    settle_.start();
}

void TFileChangeWatch::Settled()
{
    Resume();
    if (!file_.isEmpty() && QFileInfo::exists(file_))
        Q_EMIT Changed(file_);
}
