#pragma once

// Helpers for the outline core suites, on top of the shared notation
// (tests/support): the expanded state, the tree's own consistency, outcomes
// of calls that may throw, folders, and child processes.

#include <Zelm/OutlineCore/BuildTree.h>
#include <Zelm/OutlineCore/Exceptions.h>
#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/OutlineCore/OutlineTree.h>
#include <Zelm/OutlineCore/SplitLevel.h>

#include "OutlineFileReading.h"

#include "support/OutlineNotation.h"
#include "support/SampleOutlines.h"
#include "support/TestFiles.h"
#include "support/Text.h"
#include "support/TreeNotation.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace coretest {

using namespace support;

// ---------------------------------------------------------------------------
// Trees

/// "empty" for a tree without nodes, "all" or "none" when every node or no
/// node is expanded, else "some:" and the expanded nodes' texts.
inline QString ExpandedState(const zelm::OutlineTree& tree)
{
    if (tree.NodeCount() == 0)
        return QStringLiteral("empty");
    QStringList expanded;
    for (zelm::NodeId node = 0; node < tree.NodeCount(); ++node) {
        if (tree.Expanded(node))
            expanded << Q(tree.Text(node));
    }
    if (expanded.isEmpty())
        return QStringLiteral("none");
    if (static_cast<std::size_t>(expanded.size()) == tree.NodeCount())
        return QStringLiteral("all");
    return QStringLiteral("some:") + expanded.join(u',');
}

/// Every node in pre-order as "level:text".
inline QStringList PreOrder(const zelm::OutlineTree& tree)
{
    QStringList out;
    tree.ForEachPreOrder([&](zelm::NodeId node, std::size_t level) {
        out << QString::number(level) + u':' + Q(tree.Text(node));
    });
    return out;
}

/// Walks the tree through Child() and reports every disagreement between the
/// navigation calls (Parent, Row, Level, node count); empty when consistent.
inline QString TreeProblems(const zelm::OutlineTree& tree)
{
    QStringList problems;
    std::size_t visited = 0;
    std::function<void(zelm::NodeId, std::size_t)> walk = [&](zelm::NodeId parent, std::size_t depth) {
        for (std::size_t row = 0; row < tree.ChildCount(parent); ++row) {
            const zelm::NodeId child = tree.Child(parent, row);
            ++visited;
            const QString name = u'"' + Q(tree.Text(child)) + u'"';
            if (tree.Parent(child) != parent)
                problems << name + QStringLiteral(" has the wrong parent");
            if (tree.Row(child) != row)
                problems << name + QStringLiteral(" has the wrong row");
            if (tree.Level(child) != depth)
                problems << name + QStringLiteral(" has level ") + QString::number(tree.Level(child))
                        + QStringLiteral(" at depth ") + QString::number(depth);
            walk(child, depth + 1);
        }
    };
    walk(zelm::NoNode, 0);
    if (visited != tree.NodeCount())
        problems << QStringLiteral("%1 nodes reachable of %2").arg(visited).arg(tree.NodeCount());
    return problems.join(u"; ");
}

/// An outline with the tree built from it: the tree holds views into the
/// lines, so both live together.
struct BuiltOutline {
    zelm::OutlineLines lines;
    zelm::OutlineTree tree;
    bool searchMode = false;

    explicit BuiltOutline(zelm::OutlineLines source, const QString& filter = {})
        : lines(std::move(source))
    {
        zelm::BuildTree(tree, lines, U(filter), searchMode);
    }
    explicit BuiltOutline(const QString& notation, const QString& filter = {})
        : BuiltOutline(ParseOutline(notation), filter)
    {
    }
};

// ---------------------------------------------------------------------------
// Outcomes

/// Runs f and names what came of it: "ok", or the exception's class and its
/// message ("EFOpenError: Cannot open file ...").
template <typename F>
QString Outcome(F&& f)
{
    try {
        std::forward<F>(f)();
        return QStringLiteral("ok");
    } catch (const zelm::EFOpenError& e) {
        return QStringLiteral("EFOpenError: ") + Q(e.Message());
    } catch (const zelm::EFCreateError& e) {
        return QStringLiteral("EFCreateError: ") + Q(e.Message());
    } catch (const zelm::EFReadError& e) {
        return QStringLiteral("EFReadError: ") + Q(e.Message());
    } catch (const zelm::EFWriteError& e) {
        return QStringLiteral("EFWriteError: ") + Q(e.Message());
    } catch (const zelm::EFileStreamError& e) {
        return QStringLiteral("EFileStreamError: ") + Q(e.Message());
    } catch (const zelm::ETreeViewError& e) {
        return QStringLiteral("ETreeViewError: ") + Q(e.Message());
    } catch (const zelm::Exception& e) {
        return QStringLiteral("Exception: ") + Q(e.Message());
    } catch (const std::exception& e) {
        return QStringLiteral("std::exception: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

// ---------------------------------------------------------------------------
// Files

inline std::filesystem::path Path(const QString& name)
{
    return std::filesystem::path(name.toStdString());
}

/// What a watched read of a file came to: its outcome, how many pieces the
/// reader reported and how far the last of them reached.
struct WatchedRead {
    QString outcome;
    int pieces = 0;
    std::size_t bytesRead = 0;
};

/// Reads fileName into lines, counting the pieces the reader reports.
inline WatchedRead ReadCountingPieces(const QString& fileName, zelm::OutlineLines& lines)
{
    WatchedRead read;
    read.outcome = Outcome([&] {
        zelm::ReadOutlineFileWatched(Path(fileName), lines, [&](std::size_t soFar) {
            ++read.pieces;
            read.bytesRead = soFar;
        });
    });
    return read;
}

/// Every name in a folder, hidden ones too, sorted.
inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

/// Restores the current folder when it goes out of scope.
class CurrentFolderGuard {
public:
    CurrentFolderGuard() : saved_(QDir::currentPath()) {}
    ~CurrentFolderGuard() { QDir::setCurrent(saved_); }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

private:
    QString saved_;
};

// ---------------------------------------------------------------------------
// Child processes

/// What a child process reported: its result text, or why it could not run.
struct ChildRun {
    QString skipReason; ///< non-empty when the child could not be set up
    QString result;     ///< the body's result, or a description of a crash
};

enum class Identity { Same, Nobody };

inline constexpr uid_t nobodyId = 65534;

/// Runs body in a forked child, optionally after dropping to uid/gid 65534,
/// and hands back the text it returned. The child leaves through _exit, so
/// nothing of the test program's state runs twice.
inline ChildRun RunInChild(Identity who, const std::function<QString()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {QStringLiteral("pipe() failed: ") + QString::fromLocal8Bit(std::strerror(errno)), {}};
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return {QStringLiteral("fork() failed: ") + QString::fromLocal8Bit(std::strerror(error)), {}};
    }
    if (pid == 0) {
        ::close(fds[0]);
        QByteArray report;
        if (who == Identity::Nobody
            && (::setgroups(0, nullptr) != 0 || ::setgid(nobodyId) != 0 || ::setuid(nobodyId) != 0
                || ::geteuid() != nobodyId)) {
            report = QByteArray("SKIP:cannot drop to uid/gid 65534: ") + std::strerror(errno);
        } else {
            try {
                report = "DONE:" + body().toUtf8();
            } catch (...) {
                report = "DONE:an exception escaped the child's body";
            }
        }
        const char* p = report.constData();
        qsizetype left = report.size();
        while (left > 0) {
            const ssize_t put = ::write(fds[1], p, static_cast<std::size_t>(left));
            if (put <= 0)
                break;
            p += put;
            left -= put;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray report;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        report.append(buffer, got);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (report.startsWith("SKIP:"))
        return {QString::fromUtf8(report.mid(5)), {}};
    if (WIFSIGNALED(status))
        return {{}, QStringLiteral("child killed by signal %1").arg(WTERMSIG(status))};
    if (!report.startsWith("DONE:"))
        return {{}, QStringLiteral("child reported nothing (status %1)").arg(status)};
    return {{}, QString::fromUtf8(report.mid(5))};
}

/// Runs body as a user without extra rights: in a child that drops to
/// nobody when this process is root, else right here.
inline ChildRun RunUnprivileged(const std::function<QString()>& body)
{
    if (::geteuid() == 0)
        return RunInChild(Identity::Nobody, body);
    return {{}, body()};
}

} // namespace coretest
