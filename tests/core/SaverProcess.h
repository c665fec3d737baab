#pragma once

// The separate saver (outline_saver) run from a suite: to completion, with
// faults injected by the preloaded library, as another user, or started and
// killed part way.

#include "CoreTestSupport.h"
#include "OutlineSaverText.h"

#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/OutlineCore/OutlineTree.h>
#include <Zelm/OutlineCore/OutlineWriter.h>

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <grp.h>
#include <signal.h>
#include <unistd.h>

namespace coretest {

/// How the saver is started.
struct SaverSetup {
    bool asNobody = false;          ///< drop to uid/gid 65534 first (when root)
    QMap<QString, QString> faults;  ///< ZELM_FAULT_* settings; the library is preloaded when any is given
};

/// A saver process; killed if still running when this goes.
class SaverProcess {
public:
    /// Starts outline_saver with arguments.
    SaverProcess(const QStringList& arguments, const SaverSetup& setup = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!setup.faults.isEmpty()) {
            environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAULT_SHIM));
            // Under AddressSanitizer a preloaded library would have to come
            // after its runtime; the library here wraps nothing it wraps.
            QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("verify_asan_link_order=0"));
            for (auto it = setup.faults.begin(); it != setup.faults.end(); ++it)
                environment.insert(it.key(), it.value());
        }
        process_.setProcessEnvironment(environment);
        if (setup.asNobody && ::geteuid() == 0) {
            process_.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyId) != 0 || ::setuid(nobodyId) != 0)
                    ::_exit(3);
            });
        }
        process_.start(QStringLiteral(OUTLINE_SAVER), arguments);
        process_.waitForStarted();
    }
    ~SaverProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    /// Waits until a save has begun (it has built its outline).
    bool WaitForSaving()
    {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(120000))
                return false;
        }
        return process_.readLine().trimmed() == "saving";
    }
    /// Waits for the end and gives what the saver printed, trimmed, without
    /// the line that says a save begins.
    QString Result()
    {
        process_.waitForFinished(120000);
        QString out = QString::fromUtf8(process_.readAllStandardOutput()).trimmed();
        if (out.startsWith(QStringLiteral("saving")))
            out = out.mid(6).trimmed();
        return out;
    }
    /// Ends the saver at once, as a crash or a power cut would.
    void Kill()
    {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished();
    }
    bool Running() const { return process_.state() == QProcess::Running; }
    /// What went wrong with a saver that did not get to its save.
    QString Diagnosis()
    {
        return QStringLiteral("state %1, exit status %2, code %3, error %4, output \"%5\", errors \"%6\"")
            .arg(process_.state())
            .arg(process_.exitStatus())
            .arg(process_.exitCode())
            .arg(process_.error())
            .arg(QString::fromUtf8(process_.readAllStandardOutput()), QString::fromUtf8(process_.readAllStandardError()));
    }

private:
    QProcess process_;
};

/// Saves count generated lines of word into file in a separate saver.
inline QString SaveApart(const QString& file, int count, const QString& word, const SaverSetup& setup = {})
{
    SaverProcess saver({QStringLiteral("save"), file, QString::number(count), word}, setup);
    return saver.Result();
}

/// The bytes a separate saver writes for count lines of word.
inline QByteArray SaverBytes(int count, const QString& word)
{
    const zelm::OutlineLines lines = zelm::OutlineLines::FromText(savertext::Generated(count, word.toStdString()));
    zelm::OutlineTree tree;
    bool searchMode = false;
    zelm::BuildTree(tree, lines, u"", searchMode);
    return QByteArray::fromStdString(zelm::EncodeOutline(tree));
}

/// The saver's report of an exception, as Outcome() would name it.
inline QString SaverError(const QString& kind, const QString& message) { return kind + QStringLiteral(": ") + message; }

} // namespace coretest
