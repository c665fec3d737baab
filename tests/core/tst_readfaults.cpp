// Reading what a user does not mean to read, and files that change while
// they are read: the reader refuses or reports, never hangs, never fills
// memory, and leaves the lines it had.

#include "CoreTestSupport.h"
#include "FileFaultSupport.h"

#include "OutlineFileReading.h"
#include "ParallelLoops.h"
#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineWriter.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace coretest;
using namespace std::literals;
using namespace Qt::StringLiterals;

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
        return outcome + u" | "_s + RenderOutline(lines);
    });
}

QString OpenErrorFor(const QString& path, const QString& reason)
{
    return u"EFOpenError: Cannot open file \""_s + path + u"\". "_s + reason;
}

QString ReadErrorFor(const QString& path, const QString& reason)
{
    return u"EFReadError: Cannot read file \""_s + path + u"\". "_s + reason;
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

    void sizeNotContent_data();
    void sizeNotContent();
    void nulEndsReading();
    void withinMemory_data();
    void withinMemory();
    void changedWhileRead_data();
    void changedWhileRead();
    void changedWithinOneSecond_data();
    void changedWithinOneSecond();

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
        QSKIP(qPrintable(name + u" does not exist here"_s));

    const ChildRun run = ReadInChild(name);
    if (!run.skipReason.isEmpty())
        QSKIP(qPrintable(run.skipReason));
    QCOMPARE(run.result, OpenErrorFor(name, QStringLiteral("Not a regular file")) + u" | "_s + sentinelText);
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
    QVERIFY(::symlink(Native(other.path() + u"/deep/er"_s).constData(),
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
             u"EFCreateError: Cannot create file \""_s + intoShown + u"\". No such file or directory"_s);
}

// The files of /proc report a size of 0 and yet hold text: read to the end.
// Those of /sys report a size larger than what they hold: read to their end
// too, and not taken for files that changed.
void TestReadFaults::sizeNotContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("size 0 (/proc)") << "/proc/version";
    QTest::newRow("size 4096 (/sys)") << "/sys/devices/system/cpu/online";
}

void TestReadFaults::sizeNotContent()
{
    QFETCH(QString, name);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        QSKIP(qPrintable(name + u" cannot be read here"_s));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() > 2);
    QVERIFY(QFileInfo(file).size() != bytes.size());

    zelm::OutlineLines lines = Sentinel();
    QCOMPARE(Outcome([&] { zelm::ReadOutlineFile(Path(name), lines); }), QStringLiteral("ok"));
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
        QSKIP(qPrintable(QStringLiteral("no sparse file of 1.5 GiB here: ") + QString::fromUtf8(std::strerror(errno))));

    zelm::OutlineLines lines = Sentinel();
    const WatchedRead read = ReadCountingPieces(fileName, lines);
    QCOMPARE(read.outcome, QStringLiteral("ok"));
    QCOMPARE(RenderOutline(lines), QStringLiteral("0:A;1:B"));
    QCOMPARE(read.pieces, 1);
    QVERIFY(read.bytesRead <= zelm::outlineReadPiece);
    QVERIFY2(lines.MemoryUsage() < (1u << 20), qPrintable(QString::number(lines.MemoryUsage())));
}

// Reading stays within the memory the process can get: a file larger than
// that is refused with a read error before the memory is taken (so never by
// the kernel ending the process), and the line list the split adds counts
// too. A huge sparse file whose text ends early at its first U+0000 needs
// only that text. Each row reads in a child with its own limit: an address
// space limit a little above what the child has mapped, or a memory cgroup.
void TestReadFaults::withinMemory_data()
{
    QTest::addColumn<QString>("content"); // "text N": N MiB of one line; "ends N": N MiB of line ends
    QTest::addColumn<qint64>("sparseSize"); // beyond the content, holes up to this size
    QTest::addColumn<QString>("limit");     // "none", "address N" (MiB more), "cgroup N" (MiB)
    QTest::addColumn<QString>("expected");  // "ok N" lines or "no memory"

    QTest::newRow("15 TiB sparse, text ends at U+0000") << "lines" << (15LL << 40) << "none" << "ok 2";
    QTest::newRow("16 GiB sparse, 4 GiB address space") << "lines" << (16LL << 30) << "address 4096" << "ok 2";
    QTest::newRow("64 MiB of text, 32 MiB left") << "text 64" << 0LL << "address 32" << "no memory";
    QTest::newRow("16 MiB of line ends, no room for the lines") << "ends 16" << 0LL << "address 64" << "no memory";
    QTest::newRow("16 MiB of text, room for it") << "text 16" << 0LL << "address 96" << "ok 1";
    QTest::newRow("128 MiB of text in a 64 MiB cgroup") << "text 128" << 0LL << "cgroup 64" << "no memory";
    QTest::newRow("16 MiB of text in a 256 MiB cgroup") << "text 16" << 0LL << "cgroup 256" << "ok 1";
}

namespace {

/// Writes mebibytes MiB of one repeated code unit.
bool WriteRepeated(const QString& fileName, int mebibytes, char16_t unit)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray piece(1 << 20, '\0');
    for (int i = 0; i < piece.size(); i += 2) {
        piece[i] = static_cast<char>(unit & 0xFF);
        piece[i + 1] = static_cast<char>(unit >> 8);
    }
    for (int i = 0; i < mebibytes; ++i) {
        if (file.write(piece) != piece.size())
            return false;
    }
    return true;
}

/// The memory cgroup folder of this process (v1 or v2), or empty.
QString OwnMemoryCgroup()
{
    QFile own(QStringLiteral("/proc/self/cgroup"));
    if (!own.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : own.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(':');
        if (parts.size() < 3)
            continue;
        const QString path = QString::fromUtf8(parts.mid(2).join(':'));
        if (parts[1].split(',').contains("memory") && QFileInfo::exists(u"/sys/fs/cgroup/memory"_s + path))
            return u"/sys/fs/cgroup/memory"_s + path;
        if (parts[0] == "0" && parts[1].isEmpty() && QFileInfo::exists(u"/sys/fs/cgroup"_s + path + u"/memory.max"_s))
            return u"/sys/fs/cgroup"_s + path;
    }
    return {};
}

bool WriteSetting(const QString& path, const QByteArray& value)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(value) == value.size() && file.flush();
}

} // namespace

void TestReadFaults::withinMemory()
{
    QFETCH(QString, content);
    QFETCH(qint64, sparseSize);
    QFETCH(QString, limit);
    QFETCH(QString, expected);
    const QStringList limitParts = limit.split(u' ');
#if defined(__SANITIZE_ADDRESS__)
    if (limitParts[0] == u"address")
        QSKIP("AddressSanitizer's shadow memory takes the address space that the limit is about");
    if (limitParts[0] == u"cgroup" && expected != u"ok 1")
        QSKIP("AddressSanitizer keeps freed buffers in its quarantine, where the cgroup counts them");
#endif
    QString cgroup;
    if (limitParts[0] == u"cgroup") {
        const QString own = OwnMemoryCgroup();
        if (::geteuid() != 0 || own.isEmpty())
            QSKIP("needs root and a memory cgroup of this process to make a child cgroup in");
        cgroup = own + QStringLiteral("/zelm-read-%1").arg(::getpid());
        if (!QDir().mkdir(cgroup))
            QSKIP(qPrintable(u"cannot make the cgroup "_s + cgroup));
        const QByteArray bytes = QByteArray::number(limitParts[1].toLongLong() << 20);
        const bool version2 = QFileInfo::exists(cgroup + u"/memory.max"_s);
        if (!WriteSetting(cgroup + (version2 ? u"/memory.max"_s : u"/memory.limit_in_bytes"_s), bytes)) {
            QDir().rmdir(cgroup);
            QSKIP("cannot set the cgroup's memory limit");
        }
    }

    const QString fileName = dir_.filePath(QStringLiteral("large.txt"));
    const QStringList contentParts = content.split(u' ');
    if (contentParts[0] == u"lines")
        QVERIFY(WriteBytes(fileName, Le(u"A\r\nB"sv)));
    else
        QVERIFY(WriteRepeated(fileName, contentParts[1].toInt(), contentParts[0] == u"text" ? u'A' : u'\n'));
    if (sparseSize > 0 && ::truncate(Native(fileName).constData(), sparseSize) != 0) {
        ::unlink(Native(fileName).constData());
        QSKIP(
            qPrintable(QStringLiteral("no sparse file of that size here: ") + QString::fromUtf8(std::strerror(errno))));
    }

    const ChildRun run = RunInChild(Identity::Same, [&] {
        // Under a tight address-space limit the parallel split's threads
        // would find no room for their stacks: one thread does it all.
        const zelm::parallel::WorkerLimit oneThread(1);
        if (limitParts[0] == u"address") {
            QFile statm(QStringLiteral("/proc/self/statm"));
            if (!statm.open(QIODevice::ReadOnly))
                return QStringLiteral("no /proc/self/statm");
            const qint64 mapped = statm.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
            rlimit rl{};
            rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(mapped + (limitParts[1].toLongLong() << 20));
            if (::setrlimit(RLIMIT_AS, &rl) != 0)
                return QStringLiteral("setrlimit failed");
        } else if (!cgroup.isEmpty() && !WriteSetting(cgroup + u"/cgroup.procs"_s, "0")) {
            return QStringLiteral("cannot enter the cgroup");
        }
        zelm::OutlineLines lines = Sentinel();
        const QString outcome = Outcome([&] { zelm::ReadOutlineFile(Path(fileName), lines); });
        return outcome + QStringLiteral(" | %1 lines").arg(lines.Count());
    });
    ::unlink(Native(fileName).constData());
    if (!cgroup.isEmpty())
        QDir().rmdir(cgroup);
    if (!run.skipReason.isEmpty())
        QSKIP(qPrintable(run.skipReason));
    const QStringList expectedParts = expected.split(u' ');
    QCOMPARE(run.result, expectedParts[0] == u"ok"
                             ? QStringLiteral("ok | %1 lines").arg(expectedParts[1])
                             : ReadErrorFor(fileName, QStringLiteral("Cannot allocate memory")) + u" | 2 lines"_s);
}

// The file changes after its first piece was read: the read is refused and
// the old lines stay.
void TestReadFaults::changedWhileRead_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("large"); // more than the first piece: the rest is read in ranges
    for (const bool large : {false, true}) {
        const char* const size = large ? ", read in ranges" : "";
        QTest::addRow("truncated%s", size) << "truncate" << large;
        QTest::addRow("grown%s", size) << "append" << large;
        QTest::addRow("rewritten, same size%s", size) << "rewrite" << large;
        QTest::addRow("only touched%s", size) << "touch" << large;
    }
}

void TestReadFaults::changedWhileRead()
{
    QFETCH(QString, change);
    QFETCH(bool, large);
    const QString fileName = dir_.filePath(QStringLiteral("changing.txt"));
    QByteArray bytes = Le(u"first\r\n\tsecond\r\nthird\r\n"sv);
    while (large && bytes.size() <= qsizetype(2 * zelm::outlineReadPiece))
        bytes += Le(u"\tmore\r\n"sv);
    QVERIFY(WriteBytes(fileName, bytes));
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
                QVERIFY(::pwrite(fd, "x\0", 2, bytes.size()) == 2);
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

// On a file system that keeps whole seconds only (ext4 with 128-byte
// inodes, on a loop device), a rewrite at the same size within the second
// the read began changes neither size nor times: a second look at the first
// and last piece finds it there. (A change only in the middle of a large
// file stays unseen; the documentation says so.)
void TestReadFaults::changedWithinOneSecond_data()
{
    QTest::addColumn<qint64>("at"); // where one unit is rewritten; -1: nothing changes
    QTest::newRow("first piece") << 0LL;
    QTest::newRow("last piece") << qint64(3 << 20) - 2;
    QTest::newRow("nothing changed") << -1LL;
}

void TestReadFaults::changedWithinOneSecond()
{
    QFETCH(qint64, at);
    if (::geteuid() != 0)
        QSKIP("mounting a file system image needs root");
    const QString image = dir_.filePath(QStringLiteral("seconds.img"));
    const QString mountPoint = dir_.filePath(QStringLiteral("seconds"));
    QVERIFY(QDir().mkpath(mountPoint));
    QFile(image).remove();
    QVERIFY(::truncate(Native(image).constData(), 0) == 0 || QFile(image).open(QIODevice::WriteOnly));
    QVERIFY(::truncate(Native(image).constData(), 16 << 20) == 0);
    const auto quietly = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    };
    if (!quietly(QStringLiteral("mkfs.ext4"), {u"-q"_s, u"-F"_s, u"-I"_s, u"128"_s, image}))
        QSKIP("mkfs.ext4 cannot make a file system with whole-second times here");
    if (!quietly(QStringLiteral("mount"), {u"-o"_s, u"loop"_s, image, mountPoint}))
        QSKIP("no loop device to mount the image on");
    const MountGuard unmount(Native(mountPoint));

    const QString fileName = mountPoint + QStringLiteral("/outline.txt");
    QVERIFY(WriteRepeated(fileName, 3, u'A'));
    zelm::OutlineLines lines = Sentinel();
    bool rewritten = false;
    const QString outcome = Outcome([&] {
        zelm::ReadOutlineFileWatched(Path(fileName), lines, [&](std::size_t soFar) {
            if (rewritten || soFar < std::size_t(3 << 20))
                return;
            rewritten = true;
            if (at < 0)
                return;
            const int fd = ::open(Native(fileName).constData(), O_WRONLY);
            QVERIFY(::pwrite(fd, "B", 1, at) == 1);
            ::close(fd);
        });
    });
    QVERIFY(rewritten);
    if (at < 0) {
        QCOMPARE(outcome, QStringLiteral("ok"));
        QCOMPARE(lines.Count(), std::size_t{1});
    } else {
        QCOMPARE(outcome, ReadErrorFor(fileName, QStringLiteral("The file changed while it was read")));
        QCOMPARE(RenderOutline(lines), sentinelText);
    }
}

QTEST_APPLESS_MAIN(TestReadFaults)
#include "tst_readfaults.moc"
