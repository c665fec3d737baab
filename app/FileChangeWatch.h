#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

/// Watches the one file the window shows and reports, once the writing
/// has settled, that it changed on disk. A file that an editor replaces
/// (writes anew and renames over the old one) stays watched.
class TFileChangeWatch : public QObject {
    Q_OBJECT

public:
    explicit TFileChangeWatch(QObject* parent = nullptr);

    /// Watches path from now on, instead of the file watched before; an
    /// empty path watches nothing.
    void Watch(const QString& path);
    /// The file watched, or empty.
    QString File() const { return file_; }

    /// Stops reporting while the program writes the file itself.
    void Pause();
    /// Reports again, from the file's present state on.
    void Resume();

Q_SIGNALS:
    /// The watched file changed (or was replaced) and exists.
    void Changed(const QString& path);

private:
    void Noticed();
    void Settled();

    QFileSystemWatcher watcher_;
    QTimer settle_;
    QString file_;
};
