#pragma once

// Runs commands, and runs a built or installed program headless and watches
// which files it reads: an installed program shows that it found its sample, and a file on
// its command line that it was loaded, by reading them. Linux only (inotify).

#include <QByteArray>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>

namespace apptest {

/// Runs a command to its end; its exit code (-1 when it did not run or
/// crashed), with its standard output in output, and its standard error too
/// unless mergeErrors is false.
inline int runCommand(const QString& command, const QStringList& arguments, QByteArray* output,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                      bool mergeErrors = true)
{
    QProcess process;
    process.setProcessChannelMode(mergeErrors ? QProcess::MergedChannels : QProcess::SeparateChannels);
    process.setProcessEnvironment(environment);
    process.start(command, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        *output = "did not run: " + process.errorString().toUtf8();
        return -1;
    }
    *output = process.readAllStandardOutput();
    return process.exitCode();
}

/// What a run of a program showed.
struct ProgramRun {
    QStringList read;       ///< files it read, as "<folder index>/<name>", in the order it closed them, each run of one file once
    bool running = false;   ///< whether it was still running when the last expected file was read
    QByteArray output;      ///< its standard output and error
};

/// Starts program with arguments on the offscreen platform and records the
/// files that it opens for reading and closes in folders, until it has read
/// expected (then it is stopped), or it ends. A guard ends the wait after
/// a minute, so that a program that reads nothing fails the test, not hangs it.
inline ProgramRun runAndWatchReads(const QString& program, const QStringList& arguments,
                                   const QStringList& folders, const QStringList& expected)
{
    ProgramRun run;
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0)
        qFatal("inotify_init1 failed");
    QList<int> watches;
    for (const QString& folder : folders)
        watches << inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CLOSE_NOWRITE);

    QEventLoop loop;
    QSocketNotifier notifier(watch, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        alignas(inotify_event) std::array<char, 4096> buffer;
        for (ssize_t length; (length = ::read(watch, buffer.data(), buffer.size())) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                // A file read again right after it counts once: the program
                // opens a file first to tell its encoding, and inotify merges
                // such events when they come fast.
                const QString file = QString::number(watches.indexOf(event->wd)) + u'/' + QFile::decodeName(event->name);
                if (event->len > 0 && !(event->mask & IN_ISDIR) && (run.read.isEmpty() || run.read.back() != file))
                    run.read << file;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        if (run.read.size() >= expected.size())
            loop.quit();
    });

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(60'000);
    process.start(program, arguments);
    loop.exec();

    run.running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished(-1);
    run.output = process.readAll();
    ::close(watch);
    return run;
}

} // namespace apptest
