// Reading what a user does not mean to read, and files that change while
// they are read: the reader refuses or reports, never hangs, never fills
// memory, and leaves the lines it had.

#include "CoreTestSupport.h"
#include "FileFaultSupport.h"

#include "OutlineFileReading.h"
#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineWriter.h>

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace coretest;
using namespace std::literals;

namespace {

const QString sentinelText = QStringLiteral("0:Keep;1:me");
zelm::OutlineLines Sentinel() { return ParseOutline(sentinelText); }

/// Reads fileName in a child process that SIGALRM ends after a while, so a
/// reader that blocks or reads without end fails the test instead of
/// holding it. Gives the outcome and the lines afterwards.
ChildRun ReadInChild(const QString& fileName)
{
    return RunInChild(Identity::Same, [&] {
        ::alarm(20);
        zelm::OutlineLines lines = Sentinel();
        const QString outcome = Outcome([&] { zelm::ReadOutlineFile(Path(fileName), lines); });
        return outcome + " | " + RenderOutline(lines);
    });
}

QString OpenErrorFor(const QString& path, const QString& reason)
{
    return "EFOpenError: Cannot open file \"" + path + "\". " + reason;
}

QString ReadErrorFor(const QString& path, const QString& reason)
{
    return "EFReadError: Cannot read file \"" + path + "\". " + reason;
}

bool SetOldTime(const QString& path)
{
    const timespec times[2] = {{1577836800, 0}, {1577836800, 0}}; // 2020-01-01
    return ::utimensat(AT_FDCWD, Native(path).constData(), times, 0) == 0;
}

} // namespace

class TestReadFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void notRegular_data();
    void notRegular();
    void loopOfLinks();
    void messagePaths_data();
    void messagePaths();

    void fileReportingNoSize();
    void nulEndsReading();
    void outOfMemory();
    void changedWhileRead_data();
    void changedWhileRead();

private:
    QTemporaryDir dir_;
};

void TestReadFaults::initTestCase()
{
    QVERIFY2(dir_.isValid(), qPrintable(dir_.errorString()));
}

// A pipe with no writer would block open(); a device never ends. Both are
// refused at once, also behind a link.
void TestReadFaults::notRegular_data()
{
    QTest::addColumn<QString>("name"); // "@" stands for the temporary folder

    QTest::newRow("pipe without a writer") << "@/pipe";
    QTest::newRow("link to a pipe") << "@/link-to-pipe";
    QTest::newRow("/dev/zero") << "/dev/zero";
    QTest::newRow("/dev/urandom") << "/dev/urandom";
    QTest::newRow("/dev/null") << "/dev/null";
}

void TestReadFaults::notRegular()
{
    QFETCH(QString, name);
    const QString fifo = dir_.filePath(QStringLiteral("pipe"));
    if (!QFileInfo::exists(fifo)) {
        QVERIFY2(::mkfifo(Native(fifo).constData(), 0600) == 0, std::strerror(errno));
        QVERIFY(::symlink("pipe", Native(dir_.filePath(QStringLiteral("link-to-pipe"))).constData()) == 0);
    }
    name.replace(u'@', dir_.path());
    if (!QFileInfo::exists(name))
        QSKIP(qPrintable(name + " does not exist here"));

    const ChildRun run = ReadInChild(name);
    if (!run.skipReason.isEmpty())
        QSKIP(qPrintable(run.skipReason));
    QCOMPARE(run.result, OpenErrorFor(name, QStringLiteral("Not a regular file")) + " | " + sentinelText);
}

void TestReadFaults::loopOfLinks()
{
    const QString a = dir_.filePath(QStringLiteral("loop-a"));
    QVERIFY(::symlink("loop-b", Native(a).constData()) == 0);
    QVERIFY(::symlink("loop-a", Native(dir_.filePath(QStringLiteral("loop-b"))).constData()) == 0);
    zelm::OutlineLines lines = Sentinel();
    QCOMPARE(Outcome([&] { zelm::ReadOutlineFile(Path(a), lines); }),
             OpenErrorFor(a, QStringLiteral("Too many levels of symbolic links")));
    QCOMPARE(RenderOutline(lines), sentinelText);
}

// Both messages name the file as an absolute path with "." and ".." taken
// out by its text alone: a link on the way is not resolved.
void TestReadFaults::messagePaths_data()
{
    QTest::addColumn<QString>("passed"); // "@" stands for the temporary folder
    QTest::addColumn<QString>("shown");  // the same

    QTest::newRow("relative with . and ..") << "./sub/../missing.txt" << "@/missing.txt";
    QTest::newRow("relative, deeper") << "sub/./inner/../../sub/missing.txt" << "@/sub/missing.txt";
    QTest::newRow("doubled separator") << "sub//missing.txt" << "@/sub/missing.txt";
    QTest::newRow("absolute with ..") << "@/sub/inner/../missing.txt" << "@/sub/missing.txt";
    QTest::newRow("link not resolved") << "elsewhere/../missing.txt" << "@/missing.txt";
}

void TestReadFaults::messagePaths()
{
    QFETCH(QString, passed);
    QFETCH(QString, shown);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTemporaryDir other;
    QVERIFY(other.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub/inner")));
    QVERIFY(::symlink(Native(other.path() + "/deep/er").constData(),
                      Native(dir.filePath(QStringLiteral("elsewhere"))).constData()) == 0);
    CurrentFolderGuard restore;
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString here = QDir::currentPath();
    passed.replace(u'@', here);
    shown.replace(u'@', here);

    zelm::OutlineLines lines = Sentinel();
    QCOMPARE(Outcome([&] { zelm::ReadOutlineFile(Path(passed), lines); }),
             OpenErrorFor(shown, QStringLiteral("No such file or directory")));
    const QString into = passed.replace(QStringLiteral("missing.txt"), QStringLiteral("gone/new.txt"));
    const QString intoShown = shown.replace(QStringLiteral("missing.txt"), QStringLiteral("gone/new.txt"));
    const BuiltOutline built(QStringLiteral("0:A"));
    QCOMPARE(Outcome([&] { zelm::WriteOutlineFile(Path(into), built.tree); }),
             "EFCreateError: Cannot create file \"" + intoShown + "\". No such file or directory");
}

// The files of /proc report a size of 0 and yet hold text: read to the end.
void TestReadFaults::fileReportingNoSize()
{
    QFile version(QStringLiteral("/proc/version"));
    if (!version.open(QIODevice::ReadOnly))
        QSKIP("/proc/version cannot be read here");
    const QByteArray bytes = version.readAll();
    QVERIFY(bytes.size() > 2);
    QCOMPARE(QFileInfo(version).size(), 0);

    zelm::OutlineLines lines = Sentinel();
    QCOMPARE(Outcome([&] { zelm::ReadOutlineFile("/proc/version", lines); }), QStringLiteral("ok"));
    QCOMPARE(LinesOf(lines), LinesOf(zelm::DecodeOutline(View(bytes))));
}

// A file of 1.5 GiB that holds two lines and then only U+0000: reading stops
// in its first piece, and what is kept is the size of the two lines.
void TestReadFaults::nulEndsReading()
{
    const QString fileName = dir_.filePath(QStringLiteral("nul.txt"));
    QVERIFY(WriteBytes(fileName, Le(u"A\r\n\tB"sv)));
    const long long size = 3LL << 29;
    if (::truncate(Native(fileName).constData(), size) != 0)
        QSKIP(qPrintable(QStringLiteral("no sparse file of 1.5 GiB here: ") + std::strerror(errno)));

    zelm::OutlineLines lines = Sentinel();
    int pieces = 0;
    std::size_t bytesRead = 0;
    const QString outcome = Outcome([&] {
        zelm::ReadOutlineFileWatched(Path(fileName), lines, [&](std::size_t soFar) {
            ++pieces;
            bytesRead = soFar;
        });
    });
    QCOMPARE(outcome, QStringLiteral("ok"));
    QCOMPARE(RenderOutline(lines), QStringLiteral("0:A;1:B"));
    QCOMPARE(pieces, 1);
    QVERIFY(bytesRead <= zelm::outlineReadPiece);
    QVERIFY2(lines.MemoryUsage() < (1u << 20), qPrintable(QString::number(lines.MemoryUsage())));
}

// Memory that runs out is a read error naming the file, not a bare
// std::bad_alloc: a child limited to little address space reads a large
// sparse file.
void TestReadFaults::outOfMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer ends the process on a failed allocation instead of throwing");
#else
    const QString fileName = dir_.filePath(QStringLiteral("sparse.txt"));
    QVERIFY(WriteBytes(fileName, Le(u"A"sv)));
    if (::truncate(Native(fileName).constData(), 16LL << 30) != 0)
        QSKIP(qPrintable(QStringLiteral("no sparse file of 16 GiB here: ") + std::strerror(errno)));

    const ChildRun run = RunInChild(Identity::Same, [&] {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 4ULL << 30;
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return QStringLiteral("setrlimit failed");
        zelm::OutlineLines lines = Sentinel();
        const QString outcome = Outcome([&] { zelm::ReadOutlineFile(Path(fileName), lines); });
        return outcome + " | " + RenderOutline(lines);
    });
    ::unlink(Native(fileName).constData());
    if (!run.skipReason.isEmpty())
        QSKIP(qPrintable(run.skipReason));
    QCOMPARE(run.result, ReadErrorFor(fileName, QStringLiteral("Cannot allocate memory")) + " | " + sentinelText);
#endif
}

// The file changes after its first piece was read: the read is refused and
// the old lines stay.
void TestReadFaults::changedWhileRead_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("truncated") << "truncate";
    QTest::newRow("grown") << "append";
    QTest::newRow("rewritten, same size") << "rewrite";
    QTest::newRow("only touched") << "touch";
}

void TestReadFaults::changedWhileRead()
{
    QFETCH(QString, change);
    const QString fileName = dir_.filePath(QStringLiteral("changing.txt"));
    QVERIFY(WriteBytes(fileName, Le(u"first\r\n\tsecond\r\nthird\r\n"sv)));
    QVERIFY(SetOldTime(fileName));

    zelm::OutlineLines lines = Sentinel();
    bool changed = false;
    const QString outcome = Outcome([&] {
        zelm::ReadOutlineFileWatched(Path(fileName), lines, [&](std::size_t) {
            if (changed)
                return;
            changed = true;
            const int fd = ::open(Native(fileName).constData(), O_WRONLY);
            if (change == u"truncate")
                QVERIFY(::ftruncate(fd, 10) == 0);
            else if (change == u"append")
                QVERIFY(::pwrite(fd, "x\0", 2, 46) == 2);
            else if (change == u"rewrite")
                QVERIFY(::pwrite(fd, "F", 1, 0) == 1);
            else
                QVERIFY(::futimens(fd, nullptr) == 0);
            ::close(fd);
        });
    });
    QVERIFY(changed);
    QCOMPARE(outcome, ReadErrorFor(fileName, QStringLiteral("The file changed while it was read")));
    QCOMPARE(RenderOutline(lines), sentinelText);
}

QTEST_APPLESS_MAIN(TestReadFaults)
#include "tst_readfaults.moc"
