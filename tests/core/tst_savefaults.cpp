// Saving where a careless save would lose something: hard links, owners,
// extended attributes, long names, links planted in shared folders, a size
// limit, a full disk and a save killed part way. After every failure the old
// file is as it was, byte for byte, with its mode, owner, inode and links,
// and nothing new is left in its folder.

#include "CoreTestSupport.h"
#include "FileFaultSupport.h"
#include "OutlineFileWriting.h"
#include "SaverProcess.h"

#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineWriter.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtEndian>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using namespace coretest;
using namespace Qt::StringLiterals;

namespace {

/// What must not change about a file that a save failed to replace.
QString Facts(const QString& path)
{
    struct stat info {};
    if (::lstat(Native(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    const QByteArray hash = QCryptographicHash::hash(ReadBytes(path), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("sha256 %1, mode %2, owner %3:%4, inode %5, links %6")
        .arg(QString::fromLatin1(hash), QString::number(info.st_mode & 07777, 8))
        .arg(info.st_uid)
        .arg(info.st_gid)
        .arg(info.st_ino)
        .arg(info.st_nlink);
}

struct stat StatOf(const QString& path)
{
    struct stat info {};
    ::lstat(Native(path).constData(), &info);
    return info;
}

/// How the old file is laid out before a failing save.
enum class Layout { OneLink, TwoLinks, NewFile };

/// Lays out old.txt (and for TwoLinks also twin.txt) in folder.
bool PrepareOld(const QString& folder, Layout layout, const QByteArray& oldBytes)
{
    if (layout == Layout::NewFile)
        return true;
    const QString old = folder + u"/old.txt"_s;
    if (!WriteBytes(old, oldBytes) || ::chmod(Native(old).constData(), 0640) != 0)
        return false;
    return layout != Layout::TwoLinks
        || ::link(Native(old).constData(), Native(folder + u"/twin.txt"_s).constData()) == 0;
}

int ProtectedSymlinks()
{
    QFile setting(QStringLiteral("/proc/sys/fs/protected_symlinks"));
    if (!setting.open(QIODevice::ReadOnly))
        return -1;
    return setting.readAll().trimmed().toInt();
}

} // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whileSaving_data();
    void whileSaving();
    void hardLinksShareTheNewContent_data();
    void hardLinksShareTheNewContent();
    void ownerKept_data();
    void ownerKept();
    void extendedAttributesKept_data();
    void extendedAttributesKept();
    void longNames_data();
    void longNames();
    void plantedLink_data();
    void plantedLink();
    void loopOfLinks();
    void sizeLimitIsAnError_data();
    void sizeLimitIsAnError();
    void fullDisk_data();
    void fullDisk();
    void killedSaveLeavesNothing_data();
    void killedSaveLeavesNothing();
    void injectedFaults_data();
    void injectedFaults();
    void recoveryFileRemains_data();
    void recoveryFileRemains();
    void twoSavers_data();
    void twoSavers();
    void readDuringSave();

private:
    StateFolderGuard state_;
};

// What another process could see of a save under way, at the moment before
// the first byte of content is written: the file that receives the content
// already has the mode, owner and group it will keep (a private file is
// never readable by others, not even for a moment), and a new file has no
// name in the folder until it is complete.
void TestSaveFaults::whileSaving_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<unsigned>("mode");  // of the old file; for a new one, what the umask 027 leaves
    QTest::addColumn<bool>("otherOwner"); // the old file belongs to uid/gid 65534
    QTest::addColumn<bool>("sameFile");   // the content goes into the old file itself

    QTest::newRow("private file") << Layout::OneLink << 0600u << false << false;
    QTest::newRow("another user's file") << Layout::OneLink << 0640u << true << false;
    QTest::newRow("file with two links") << Layout::TwoLinks << 0640u << false << true;
    QTest::newRow("new file") << Layout::NewFile << 0640u << false << false;
}

void TestSaveFaults::whileSaving()
{
    QFETCH(Layout, layout);
    QFETCH(unsigned, mode);
    QFETCH(bool, otherOwner);
    QFETCH(bool, sameFile);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("needs a file of another user, so the suite must run as root");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("old.txt"));
    QVERIFY(PrepareOld(dir.path(), layout, OutlineBytes(QStringLiteral("0:old"))));
    if (layout != Layout::NewFile)
        QVERIFY(::chmod(Native(fileName).constData(), mode) == 0);
    if (otherOwner)
        QVERIFY(::chown(Native(fileName).constData(), nobodyId, nobodyId) == 0);
    const QStringList entriesBefore = Entries(dir.path());
    const struct stat before = StatOf(fileName);

    QString seen;
    const BuiltOutline built(QStringLiteral("0:new"));
    const mode_t savedMask = ::umask(027);
    const QString outcome = Outcome([&] {
        zelm::WriteOutlineFileWatched(Path(fileName), built.tree, [&](int fd) {
            struct stat info {};
            ::fstat(fd, &info);
            const bool unnamed = info.st_nlink == 0;
            // A named temporary shows as one more name, an unnamed one as
            // none; written in place, the copy of the old content is the one.
            const bool namesAsExpected = unnamed ? Entries(dir.path()) == entriesBefore
                                                 : Entries(dir.path()).size() == entriesBefore.size() + 1;
            seen = QStringLiteral("mode %1, owner %2:%3, size %4, same file %5, names as expected %6")
                       .arg(QString::number(info.st_mode & 07777, 8))
                       .arg(info.st_uid)
                       .arg(info.st_gid)
                       .arg(info.st_size)
                       .arg(info.st_ino == before.st_ino && layout != Layout::NewFile)
                       .arg(namesAsExpected);
        });
    });
    ::umask(savedMask);

    const uid_t owner = otherOwner ? nobodyId : ::geteuid();
    const gid_t group = otherOwner ? nobodyId : ::getegid();
    QCOMPARE(outcome, QStringLiteral("ok"));
    const QString expectedSize = sameFile ? QString::number(before.st_size) : QStringLiteral("0");
    QCOMPARE(seen, QStringLiteral("mode %1, owner %2:%3, size %4, same file %5, names as expected 1")
                       .arg(QString::number(mode, 8))
                       .arg(owner)
                       .arg(group)
                       .arg(expectedSize)
                       .arg(sameFile));
    QCOMPARE(QString::number(StatOf(fileName).st_mode & 07777, 8), QString::number(mode, 8));
    QCOMPARE(ReadBytes(fileName), OutlineBytes(QStringLiteral("0:new")));
}

// Both names of the file show the new content: it is the same file still,
// cut to the new length when that is shorter.
void TestSaveFaults::hardLinksShareTheNewContent_data()
{
    QTest::addColumn<QString>("oldOutline");
    QTest::addColumn<QString>("newOutline");
    QTest::newRow("longer") << "0:old" << "0:new;1:content";
    QTest::newRow("shorter") << "0:old;1:content;1:and more" << "0:new";
    QTest::newRow("empty") << "0:old" << "";
}

void TestSaveFaults::hardLinksShareTheNewContent()
{
    QFETCH(QString, oldOutline);
    QFETCH(QString, newOutline);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(PrepareOld(dir.path(), Layout::TwoLinks, OutlineBytes(oldOutline)));
    const QString old = dir.filePath(QStringLiteral("old.txt"));
    const struct stat before = StatOf(old);

    const BuiltOutline built(newOutline);
    QCOMPARE(Outcome([&] { zelm::WriteOutlineFile(Path(old), built.tree); }), QStringLiteral("ok"));
    QCOMPARE(ReadBytes(old), OutlineBytes(newOutline));
    QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("twin.txt"))), OutlineBytes(newOutline));
    QCOMPARE(StatOf(old).st_ino, before.st_ino);
    QCOMPARE(StatOf(old).st_nlink, nlink_t{2});
    QCOMPARE(StatOf(old).st_mode & 07777, 0640u);
    QCOMPARE(Entries(dir.path()), (QStringList{u"old.txt"_s, u"twin.txt"_s}));
}

// The file keeps its owner and group whoever saves it: root replaces it by a
// new file given the same owner, another user writes it in place.
void TestSaveFaults::ownerKept_data()
{
    QTest::addColumn<bool>("savedByRoot"); // else by uid/gid 65534
    QTest::addColumn<bool>("sameInode");

    QTest::newRow("another user's file saved by root") << true << false;
    QTest::newRow("root's writable file saved by another user") << false << true;
}

void TestSaveFaults::ownerKept()
{
    QFETCH(bool, savedByRoot);
    QFETCH(bool, sameInode);
    if (::geteuid() != 0)
        QSKIP("needs files of two users, so the suite must run as root");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("owned.txt"));
    QVERIFY(WriteBytes(fileName, OutlineBytes(QStringLiteral("0:old"))));
    QVERIFY(::chmod(Native(fileName).constData(), savedByRoot ? 0640 : 0666) == 0);
    QVERIFY(::chmod(Native(dir.path()).constData(), 0777) == 0);
    if (savedByRoot)
        QVERIFY(::chown(Native(fileName).constData(), nobodyId, nobodyId) == 0);
    const struct stat before = StatOf(fileName);

    const BuiltOutline built(QStringLiteral("0:new"));
    const auto save = [&] { return Outcome([&] { zelm::WriteOutlineFile(Path(fileName), built.tree); }); };
    const ChildRun run = savedByRoot ? ChildRun{{}, save()} : RunInChild(Identity::Nobody, save);
    ::chmod(Native(dir.path()).constData(), 0700);
    if (!run.skipReason.isEmpty())
        QSKIP(qPrintable(run.skipReason));

    const struct stat after = StatOf(fileName);
    QCOMPARE(run.result, QStringLiteral("ok"));
    QCOMPARE(ReadBytes(fileName), OutlineBytes(QStringLiteral("0:new")));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(after.st_ino == before.st_ino, sameInode);
    QCOMPARE(Entries(dir.path()), QStringList{u"owned.txt"_s});
}

// Extended attributes, an access control list among them, stay with the
// file: the new file is given them before it takes the old one's place.
void TestSaveFaults::extendedAttributesKept_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("user attribute") << QByteArray("user.quorvel.test") << QByteArray("kept across saves");
    // A POSIX ACL as Linux stores it: version 2, then (tag, permissions, id)
    // entries, little-endian: owner rw, user 65534 r, group r, mask r, other -.
    const auto entry = [](quint16 tag, quint16 perm, quint32 id) {
        QByteArray bytes(8, '\0');
        qToLittleEndian(tag, bytes.data());
        qToLittleEndian(perm, bytes.data() + 2);
        qToLittleEndian(id, bytes.data() + 4);
        return bytes;
    };
    QByteArray acl(4, '\0');
    qToLittleEndian(quint32{2}, acl.data());
    acl += entry(0x01, 6, 0xFFFFFFFFu) + entry(0x02, 4, nobodyId) + entry(0x04, 4, 0xFFFFFFFFu)
        + entry(0x10, 4, 0xFFFFFFFFu) + entry(0x20, 0, 0xFFFFFFFFu);
    QTest::newRow("access control list") << QByteArray("system.posix_acl_access") << acl;
}

void TestSaveFaults::extendedAttributesKept()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("tagged.txt"));
    QVERIFY(WriteBytes(fileName, OutlineBytes(QStringLiteral("0:old"))));
    QVERIFY(::chmod(Native(fileName).constData(), 0640) == 0);
    if (::setxattr(Native(fileName).constData(), name.constData(), value.constData(),
                   static_cast<std::size_t>(value.size()), 0) != 0)
        QSKIP(qPrintable(QStringLiteral("the file system here takes no ") + QString::fromUtf8(name) + u": "_s
                         + QString::fromUtf8(std::strerror(errno))));

    const BuiltOutline built(QStringLiteral("0:new"));
    QCOMPARE(Outcome([&] { zelm::WriteOutlineFile(Path(fileName), built.tree); }), QStringLiteral("ok"));
    char kept[256] = {};
    const ssize_t got = ::getxattr(Native(fileName).constData(), name.constData(), kept, sizeof kept);
    QCOMPARE(QByteArray(kept, static_cast<int>(std::max<ssize_t>(got, 0))).toHex(' '), value.toHex(' '));
    QCOMPARE(StatOf(fileName).st_mode & 07777, 0640u);
    QCOMPARE(ReadBytes(fileName), OutlineBytes(QStringLiteral("0:new")));
    QCOMPARE(Entries(dir.path()), QStringList{u"tagged.txt"_s});
}

// A name of the longest length a folder takes, new or replaced.
void TestSaveFaults::longNames_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("length");
    QTest::newRow("new, 255 bytes") << false << 255;
    QTest::newRow("replaced, 255 bytes") << true << 255;
    QTest::newRow("replaced, 234 bytes") << true << 234;
}

void TestSaveFaults::longNames()
{
    QFETCH(bool, exists);
    QFETCH(int, length);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QString(length - 4, u'n') + u".txt"_s;
    const QString fileName = dir.filePath(name);
    if (exists)
        QVERIFY(WriteBytes(fileName, OutlineBytes(QStringLiteral("0:old"))));

    const BuiltOutline built(QStringLiteral("0:new"));
    QCOMPARE(Outcome([&] { zelm::WriteOutlineFile(Path(fileName), built.tree); }), QStringLiteral("ok"));
    QCOMPARE(ReadBytes(fileName), OutlineBytes(QStringLiteral("0:new")));
    QCOMPARE(Entries(dir.path()), QStringList{name});
}

// Another user plants a link in a shared sticky folder, pointing at root's
// private file (or where one would be created). Whether root's save follows
// it is the kernel's decision, made by fs.protected_symlinks as this machine
// has it: protected, the save is refused and the private folder untouched;
// followed, the file is replaced in its own folder with its mode and owner.
void TestSaveFaults::plantedLink_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a private file") << true;
    QTest::newRow("dangling link into a private folder") << false;
}

void TestSaveFaults::plantedLink()
{
    QFETCH(bool, targetExists);
    if (::geteuid() != 0)
        QSKIP("a link owned by another user can only be planted as root");
    const int protectedSymlinks = ProtectedSymlinks();
    if (protectedSymlinks < 0)
        QSKIP("fs.protected_symlinks cannot be read here");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(::chmod(Native(dir.path()).constData(), 0755) == 0);
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString secret = dir.filePath(QStringLiteral("private"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("shared")) && QDir(dir.path()).mkpath(QStringLiteral("private")));
    QVERIFY(::chmod(Native(shared).constData(), 01777) == 0);
    QVERIFY(::chmod(Native(secret).constData(), 0700) == 0);
    const QString target = secret + u"/secret.txt"_s;
    if (targetExists) {
        QVERIFY(WriteBytes(target, OutlineBytes(QStringLiteral("0:secret"))));
        QVERIFY(::chmod(Native(target).constData(), 0600) == 0);
    }
    const QString link = shared + u"/planted.txt"_s;
    QVERIFY(::symlink(Native(target).constData(), Native(link).constData()) == 0);
    QVERIFY(::lchown(Native(link).constData(), nobodyId, nobodyId) == 0);
    const QString targetBefore = Facts(target);
    const ino_t inodeBefore = StatOf(target).st_ino;

    const BuiltOutline built(QStringLiteral("0:root's outline"));
    const QString outcome = Outcome([&] { zelm::WriteOutlineFile(Path(link), built.tree); });

    QVERIFY(S_ISLNK(StatOf(link).st_mode));
    QCOMPARE(Entries(shared), QStringList{u"planted.txt"_s});
    if (protectedSymlinks == 1) {
        QCOMPARE(outcome, CreateErrorFor(link, QStringLiteral("Permission denied")));
        QCOMPARE(Facts(target), targetBefore);
        QCOMPARE(Entries(secret), targetExists ? QStringList{u"secret.txt"_s} : QStringList{});
    } else {
        QCOMPARE(outcome, QStringLiteral("ok"));
        QCOMPARE(ReadBytes(target), OutlineBytes(QStringLiteral("0:root's outline")));
        if (targetExists) {
            QVERIFY(StatOf(target).st_ino != inodeBefore); // replaced in its own folder
            QCOMPARE(StatOf(target).st_mode & 07777, 0600u);
            QCOMPARE(StatOf(target).st_uid, uid_t{0});
        }
        QCOMPARE(Entries(secret), QStringList{u"secret.txt"_s});
    }
}

// A loop of links fails with its own error and stays a loop.
void TestSaveFaults::loopOfLinks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a"));
    QVERIFY(::symlink("b", Native(a).constData()) == 0);
    QVERIFY(::symlink("a", Native(dir.filePath(QStringLiteral("b"))).constData()) == 0);
    const BuiltOutline built(QStringLiteral("0:x"));
    QCOMPARE(Outcome([&] { zelm::WriteOutlineFile(Path(a), built.tree); }),
             CreateErrorFor(a, QStringLiteral("Too many levels of symbolic links")));
    QVERIFY(S_ISLNK(StatOf(a).st_mode));
    QVERIFY(S_ISLNK(StatOf(dir.filePath(QStringLiteral("b"))).st_mode));
    QCOMPARE(Entries(dir.path()), (QStringList{u"a"_s, u"b"_s}));
}

// Under a file-size limit, with SIGXFSZ at its default disposition (which
// ends a process), the save fails with an error and the process goes on: it
// can save a small outline next, and its signal mask is as it was.
void TestSaveFaults::sizeLimitIsAnError_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<bool>("signalIgnored"); // as a program may have set it up itself
    QTest::newRow("replaced by a new file") << Layout::OneLink << false;
    QTest::newRow("written in place") << Layout::TwoLinks << false;
    QTest::newRow("new file") << Layout::NewFile << false;
    QTest::newRow("replaced, signal ignored") << Layout::OneLink << true;
}

void TestSaveFaults::sizeLimitIsAnError()
{
    QFETCH(Layout, layout);
    QFETCH(bool, signalIgnored);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("old.txt"));
    QVERIFY(PrepareOld(dir.path(), layout, OutlineBytes(QStringLiteral("0:small"))));
    const QStringList entriesBefore = Entries(dir.path());
    const QString factsBefore = Facts(fileName);
    const BuiltOutline big(GeneratedOutline(2000));
    const BuiltOutline small(QStringLiteral("0:fits"));
    const QString other = dir.filePath(QStringLiteral("other.txt"));

    const ChildRun run = RunInChild(Identity::Same, [&] {
        std::signal(SIGXFSZ, signalIgnored ? SIG_IGN : SIG_DFL);
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
            return QStringLiteral("getrlimit failed");
        limit.rlim_cur = 4096;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return QStringLiteral("setrlimit failed");
        const QString failed = Outcome([&] { zelm::WriteOutlineFile(Path(fileName), big.tree); });
        sigset_t mask, pending;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        sigpending(&pending);
        const QString next = Outcome([&] { zelm::WriteOutlineFile(Path(other), small.tree); });
        return failed + QStringLiteral(" | blocked %1, pending %2 | next save: ")
                            .arg(sigismember(&mask, SIGXFSZ))
                            .arg(sigismember(&pending, SIGXFSZ))
            + next;
    });
    if (!run.skipReason.isEmpty())
        QSKIP(qPrintable(run.skipReason));

    QCOMPARE(run.result, WriteErrorFor(fileName, QStringLiteral("File too large"))
                             + u" | blocked 0, pending 0 | next save: ok"_s);
    QStringList entriesAfter = entriesBefore + QStringList{u"other.txt"_s};
    entriesAfter.sort();
    QCOMPARE(Facts(fileName), factsBefore);
    QCOMPARE(Entries(dir.path()), entriesAfter);
}

// A full disk: a small tmpfs filled to the last byte.
void TestSaveFaults::fullDisk_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QString>("reason");
    const QString full = QStringLiteral("No space left on device");
    QTest::newRow("replaced by a new file") << Layout::OneLink << full;
    // Written in place, the copy of the old content comes first, and fails.
    QTest::newRow("written in place") << Layout::TwoLinks << u"No copy of its content can be kept meanwhile: "_s + full;
    QTest::newRow("new file") << Layout::NewFile << full;
}

void TestSaveFaults::fullDisk()
{
    QFETCH(Layout, layout);
    QFETCH(QString, reason);
    if (::geteuid() != 0)
        QSKIP("mounting a small tmpfs needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("small")));
    if (::mount("tmpfs", Native(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0) {
        QSKIP(qPrintable(QStringLiteral("mount -t tmpfs -o size=64k failed: ")
                         + QString::fromLocal8Bit(std::strerror(errno))));
    }
    const MountGuard unmount(Native(mountPoint));

    const QString fileName = mountPoint + QStringLiteral("/old.txt");
    QVERIFY(PrepareOld(mountPoint, layout, OutlineBytes(QStringLiteral("0:old;1:bytes"))));
    const int filler = ::open(Native(mountPoint + u"/filler"_s).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY2(filler >= 0, std::strerror(errno));
    const QByteArray chunk(4096, 'f');
    int lastError = 0;
    for (int i = 0; i < 1000 && lastError == 0; ++i) {
        if (::write(filler, chunk.constData(), static_cast<std::size_t>(chunk.size())) < 0)
            lastError = errno;
    }
    ::close(filler);
    QCOMPARE(lastError, ENOSPC);
    const QStringList entriesBefore = Entries(mountPoint);
    const QString factsBefore = Facts(fileName);

    const BuiltOutline built(GeneratedOutline(500));
    QCOMPARE(Outcome([&] { zelm::WriteOutlineFile(Path(fileName), built.tree); }),
             WriteErrorFor(fileName, reason));
    QCOMPARE(Facts(fileName), factsBefore);
    QCOMPARE(Entries(mountPoint), entriesBefore);
}

// A save killed at any moment leaves the old file or the complete new one,
// and no other file but, in the window between linking and renaming, the
// complete new content under its short temporary name.
void TestSaveFaults::killedSaveLeavesNothing_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::newRow("replacing a file") << true;
    QTest::newRow("new file") << false;
}

void TestSaveFaults::killedSaveLeavesNothing()
{
    QFETCH(bool, replacing);
    const BuiltOutline built(GeneratedOutline(300000));
    const QByteArray newBytes = QByteArray::fromStdString(zelm::EncodeOutline(built.tree));
    const QByteArray oldBytes = OutlineBytes(QStringLiteral("0:old"));

    // One save measured first, so that the kill points spread over a whole
    // save on this machine, from at once to after it ended.
    qint64 saveMicroseconds = 0;
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        QElapsedTimer clock;
        clock.start();
        zelm::WriteOutlineFile(Path(scratch.filePath(QStringLiteral("measure.txt"))), built.tree);
        saveMicroseconds = clock.nsecsElapsed() / 1000;
    }
    int oldKept = 0;
    int newFound = 0;
    int nothing = 0;
    int linkedNotRenamed = 0;
    for (int round = 0; round < 12; ++round) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fileName = dir.filePath(QStringLiteral("target.txt"));
        if (replacing)
            QVERIFY(WriteBytes(fileName, oldBytes));
        std::fflush(stdout);
        const pid_t saver = ::fork();
        QVERIFY(saver >= 0);
        if (saver == 0) {
            try {
                zelm::WriteOutlineFile(Path(fileName), built.tree);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(saveMicroseconds * round / 9));
        ::kill(saver, SIGKILL);
        int status = 0;
        ::waitpid(saver, &status, 0);

        const QStringList entries = Entries(dir.path());
        const QByteArray now = ReadBytes(fileName);
        ++(entries.isEmpty() ? nothing : now == newBytes ? newFound : oldKept);
        // Replacing links the finished, flushed content under a temporary
        // name and renames it over the target: a kill between those two
        // calls leaves that complete copy beside the untouched old file (the
        // next save removes it). Nothing else may be left, and nothing torn.
        QStringList others = entries;
        others.removeAll(QStringLiteral("target.txt"));
        if (replacing && others.size() == 1 && others.front().startsWith(QStringLiteral(".target.txt.~"))) {
            ++linkedNotRenamed;
            QCOMPARE(now, oldBytes);
            QCOMPARE(ReadBytes(dir.filePath(others.front())), newBytes);
            continue;
        }
        if (replacing || !entries.isEmpty()) {
            QCOMPARE(entries, QStringList{u"target.txt"_s});
            QVERIFY2(now == newBytes || (replacing && now == oldBytes),
                     qPrintable(QStringLiteral("round %1: a torn file of %2 bytes").arg(round).arg(now.size())));
        }
    }
    // Where the kills landed depends on the machine; shown, never asserted.
    qInfo("killed saves: %d left the old file, %d the new one, %d nothing, %d the new one not yet renamed", oldKept,
          newFound, nothing, linkedNotRenamed);
}

// The file system fails a call of a save in a separate saver (a library
// preloaded into it makes the call fail): a failing commit (close, fsync,
// rename, link) fails the save with the old file as it was and no temporary
// left; only refusals that writing in place gets round (another mount, a
// busy name) send the save there. A write failing part way in place puts the
// old content back from the recovery copy; where even that fails, the copy
// stays, the message names it, and a load refuses.
void TestSaveFaults::injectedFaults_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason"); // empty: the save succeeds; "@" stands for the recovery file
    QTest::addColumn<bool>("recoveryStays");

    const QString io = QStringLiteral("Input/output error");
    QTest::newRow("close EIO on the temporary") << Layout::OneLink << "close" << EIO << io << false;
    QTest::newRow("fsync EIO on the temporary") << Layout::OneLink << "fsync" << EIO << io << false;
    QTest::newRow("rename EIO") << Layout::OneLink << "rename" << EIO << io << false;
    QTest::newRow("rename ENOSPC") << Layout::OneLink << "rename" << ENOSPC << "No space left on device" << false;
    QTest::newRow("rename EDQUOT") << Layout::OneLink << "rename" << EDQUOT << "Disk quota exceeded" << false;
    QTest::newRow("new file, link EIO") << Layout::NewFile << "link" << EIO << io << false;
    QTest::newRow("new file, close EIO") << Layout::NewFile << "close" << EIO << io << false;
    QTest::newRow("rename EXDEV: in place") << Layout::OneLink << "rename" << EXDEV << "" << false;
    QTest::newRow("rename EBUSY: in place") << Layout::OneLink << "rename" << EBUSY << "" << false;
    QTest::newRow("no O_TMPFILE") << Layout::OneLink << "tmpfile" << EOPNOTSUPP << "" << false;
    QTest::newRow("write EIO in place, old content put back") << Layout::TwoLinks << "write" << EIO << io << false;
    QTest::newRow("write EIO in place, putting back fails too")
        << Layout::TwoLinks << "write+pwrite" << EIO << "It is incomplete; its previous content is in \"@\"" << true;
}

void TestSaveFaults::injectedFaults()
{
    QFETCH(Layout, layout);
    QFETCH(QString, call);
    QFETCH(int, error);
    QFETCH(QString, reason);
    QFETCH(bool, recoveryStays);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("old.txt"));
    const QString recovery = dir.filePath(QStringLiteral(".old.txt.recovery"));
    const QByteArray oldBytes = SaverBytes(20000, QStringLiteral("old"));
    QVERIFY(PrepareOld(dir.path(), layout, oldBytes));
    const QStringList entriesBefore = Entries(dir.path());
    const QString factsBefore = Facts(fileName);

    SaverSetup setup;
    setup.faults = {{u"ZELM_FAULT_DIR"_s, dir.path()},
                    {u"ZELM_FAULT_CALL"_s, call},
                    {u"ZELM_FAULT_ERRNO"_s, QString::number(error)},
                    {u"ZELM_FAULT_AFTER"_s, QString::number(1 << 16)}};
    const QString result = SaveApart(fileName, 30000, QStringLiteral("new"), setup);

    QString shown = reason;
    shown.replace(u'@', recovery);
    QCOMPARE(result, reason.isEmpty() ? QStringLiteral("ok") : WriteErrorFor(fileName, shown));
    QStringList entriesAfter = entriesBefore;
    if (layout == Layout::NewFile && reason.isEmpty())
        entriesAfter << QStringLiteral("old.txt");
    if (recoveryStays)
        entriesAfter << QStringLiteral(".old.txt.recovery");
    entriesAfter.sort();
    QCOMPARE(Entries(dir.path()), entriesAfter);
    if (reason.isEmpty()) {
        QCOMPARE(ReadBytes(fileName), SaverBytes(30000, QStringLiteral("new")));
    } else if (recoveryStays) {
        QCOMPARE(ReadBytes(recovery), oldBytes);
        zelm::OutlineLines lines;
        QCOMPARE(Outcome([&] { zelm::ReadOutlineFile(Path(fileName), lines); }),
                 u"EFReadError: Cannot read file \""_s + fileName
                     + u"\". A save of it was interrupted; its previous content is in \""_s + recovery + u"\""_s);
    } else {
        QCOMPARE(Facts(fileName), factsBefore);
    }
    QCOMPARE(Entries(state_.RecoveryFolder()), QStringList{});
}

// A recovery file left by an interrupted save stops both a load and a save
// of its file, with a message naming it, until the user has dealt with it:
// beside the file under the name it was saved by or under another of its
// hard links' names, or in the state folder.
void TestSaveFaults::recoveryFileRemains_data()
{
    QTest::addColumn<QString>("recoveryName"); // in the file's folder, or "state"
    QTest::newRow("beside the file") << ".old.txt.recovery";
    QTest::newRow("beside another hard link") << ".twin.txt.recovery";
    QTest::newRow("in the state folder") << "state";
}

void TestSaveFaults::recoveryFileRemains()
{
    QFETCH(QString, recoveryName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(PrepareOld(dir.path(), Layout::TwoLinks, OutlineBytes(QStringLiteral("0:perhaps torn"))));
    const QString fileName = dir.filePath(QStringLiteral("old.txt"));
    QString recovery = dir.filePath(recoveryName);
    if (recoveryName == u"state") {
        const struct stat info = StatOf(fileName);
        QVERIFY(QDir().mkpath(state_.RecoveryFolder()));
        recovery = state_.RecoveryFolder() + QStringLiteral("/%1-%2.recovery").arg(info.st_dev).arg(info.st_ino);
    }
    QVERIFY(WriteBytes(recovery, OutlineBytes(QStringLiteral("0:old"))));
    const QString factsBefore = Facts(fileName);
    const QString because = u"A save of it was interrupted; its previous content is in \""_s + recovery + u"\""_s;

    zelm::OutlineLines lines = ParseOutline(QStringLiteral("0:Keep"));
    QCOMPARE(Outcome([&] { zelm::ReadOutlineFile(Path(fileName), lines); }),
             u"EFReadError: Cannot read file \""_s + fileName + u"\". "_s + because);
    QCOMPARE(RenderOutline(lines), QStringLiteral("0:Keep"));
    const BuiltOutline built(QStringLiteral("0:new"));
    QCOMPARE(Outcome([&] { zelm::WriteOutlineFile(Path(fileName), built.tree); }), CreateErrorFor(fileName, because));
    QCOMPARE(Facts(fileName), factsBefore);

    QVERIFY(QFile::remove(recovery)); // as the user does once the file is restored, or found whole
    QCOMPARE(Outcome([&] { zelm::WriteOutlineFile(Path(fileName), built.tree); }), QStringLiteral("ok"));
    QCOMPARE(Outcome([&] { zelm::ReadOutlineFile(Path(fileName), lines); }), QStringLiteral("ok"));
    QCOMPARE(RenderOutline(lines), QStringLiteral("0:new"));
}

// Two processes save one file at the same moment: each save holds the file
// alone, so both succeed one after the other and the file is one of the two
// complete contents, never a mixture.
void TestSaveFaults::twoSavers_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::newRow("two hard links, in place") << Layout::TwoLinks;
    QTest::newRow("one link, replaced") << Layout::OneLink;
}

void TestSaveFaults::twoSavers()
{
    QFETCH(Layout, layout);
    const QByteArray first = SaverBytes(100000, QStringLiteral("first"));
    const QByteArray second = SaverBytes(120000, QStringLiteral("second"));
    for (int round = 0; round < 4; ++round) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(PrepareOld(dir.path(), layout, OutlineBytes(QStringLiteral("0:old"))));
        const QString fileName = dir.filePath(QStringLiteral("old.txt"));
        const QStringList entriesBefore = Entries(dir.path());
        SaverProcess one({QStringLiteral("save"), fileName, QStringLiteral("100000"), QStringLiteral("first")});
        SaverProcess two({QStringLiteral("save"), fileName, QStringLiteral("120000"), QStringLiteral("second")});
        QCOMPARE(one.Result(), QStringLiteral("ok"));
        QCOMPARE(two.Result(), QStringLiteral("ok"));
        const QByteArray now = ReadBytes(fileName);
        QVERIFY2(now == first || now == second, qPrintable(QStringLiteral("round %1: a mixture").arg(round)));
        if (layout == Layout::TwoLinks)
            QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("twin.txt"))), now);
        QCOMPARE(Entries(dir.path()), entriesBefore);
    }
}

// A read while another process writes the file in place waits for the save
// to end (or the save for the read): it gives the whole old or the whole new
// outline, never a part, and no "changed while read".
void TestSaveFaults::readDuringSave()
{
    const int oldLines = 1000;
    const int newLines = 300000;
    for (int round = 0; round < 4; ++round) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(PrepareOld(dir.path(), Layout::TwoLinks, SaverBytes(oldLines, QStringLiteral("old"))));
        const QString fileName = dir.filePath(QStringLiteral("old.txt"));
        SaverProcess saver({QStringLiteral("save"), fileName, QString::number(newLines), QStringLiteral("new")});
        QVERIFY2(saver.WaitForSaving(), qPrintable(saver.Diagnosis()));
        ::usleep(static_cast<useconds_t>(round * 5000));
        zelm::OutlineLines lines;
        const QString outcome = Outcome([&] { zelm::ReadOutlineFile(Path(fileName), lines); });
        QCOMPARE(outcome, QStringLiteral("ok"));
        QVERIFY2(lines.Count() == std::size_t(oldLines) || lines.Count() == std::size_t(newLines),
                 qPrintable(QStringLiteral("round %1: %2 lines").arg(round).arg(lines.Count())));
        QCOMPARE(saver.Result(), QStringLiteral("ok"));
    }
}

QTEST_APPLESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
