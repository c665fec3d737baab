// Writing outline files: the bytes formed for a tree, the round trip through
// real files, and the safe save that never destroys the file it replaces.

#include "CoreTestSupport.h"
#include "FileFaultSupport.h"

#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineWriter.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace coretest;
using namespace std::literals;
using namespace Qt::StringLiterals;

namespace {

// Checks how an outline tree becomes bytes and how those bytes reach a real file. Trees mostly
// come from a notation such as "0:A;1:b", where each entry is a level, a colon and a text. The
// encoding tests compare EncodeOutline's result with hex or with OutlineBytes, which works from
// the notation and not from the tree. The saving tests run WriteOutlineFile inside a fresh
// temporary folder, then look at content, mode, links and the folder's listing, so a helper file
// left behind fails them too. The functions up here read the file system directly through stat,
// lstat and readlink.
unsigned ModeOf(const QString& path)
{
    // The keyword struct is needed, because the function stat hides the type of the same name.
    struct stat info {};
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits.
    // 0xFFFF lies above 07777, so a failed stat can't equal any real mode.
    return ::stat(Native(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0xFFFFu;
}

bool IsSymlink(const QString& path)
{
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and report the type of the file behind
    // it.
    return ::lstat(Native(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

/// What a symbolic link holds, as written.
QString LinkText(const QString& path)
{
    char buffer[4096];
    const ssize_t got = ::readlink(Native(path).constData(), buffer, sizeof buffer);
    // readlink adds no terminating NUL, so the length has to come from its result. The text given
    // on failure makes a comparison show what went wrong.
    return got < 0 ? QStringLiteral("<not a link>") : QFile::decodeName(QByteArray(buffer, got));
}

// Uses lstat, so a link to a pipe does not count as a pipe.
bool IsFifo(const QString& path)
{
    struct stat info {};
    return ::lstat(Native(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// fills the table for the slot named without that ending, which then runs once for each row.
class TestOutlineWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encode_data();
    void encode();
    void encodeTreeMadeByHand();
    void deepLevels();
    void readBuildSave();
    void collapsedNodesAreWritten();
    void largeTree();
    void roundTrip_data();
    void roundTrip();

    void newFile();
    void emptyTree();
    void replaceKeepsMode_data();
    void replaceKeepsMode();
    void relativeName();
    void symlink_data();
    void symlink();
    void folderTarget();
    void fifoTarget();
    void missingFolder();
    void unprivileged_data();
    void unprivileged();

private:
    // Lives as long as the test object and so spans all tests; unprivileged() asks it for the
    // recovery folder, which must be empty after a save.
    StateFolderGuard state_;
};

void TestOutlineWriter::encode_data()
{
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QByteArray>("bytes");

    // Units are UTF-16 with the low byte first: 41 00 is A, 0D 00 0A 00 ends the line and 09 00 is
    // the one tab of level 1. No mark comes first, and the last line is ended too.
    QTest::newRow("parent and child") << "0:A;1:b" << "" << Hex("41 00 0D 00 0A 00 09 00 62 00 0D 00 0A 00");
    QTest::newRow("empty tree") << "" << "" << QByteArray();
    // The tabs follow the level of each line alone: none for a, one for b, two for c, then none
    // for d, although the level drops by two in one step.
    QTest::newRow("levels up and down") << "0:a;1:b;2:c;0:d" << ""
                                        << Hex("61 00 0D 00 0A 00 09 00 62 00 0D 00 0A 00"
                                               "09 00 09 00 63 00 0D 00 0A 00 64 00 0D 00 0A 00");
    // A node without text still takes a line: just CR LF at level 0, a tab and CR LF at level 1.
    QTest::newRow("empty texts") << "0:;1:" << "" << Hex("0D 00 0A 00 09 00 0D 00 0A 00");
    QTest::newRow("units unchanged") << u"0:"_s + QString(QChar(0xD800)) + QChar(0xFEFF) + QChar(0x3000) + u" x"_s
                                     << u""_s << Hex("00 D8 FF FE 00 30 20 00 78 00 0D 00 0A 00");
    // The filter ignores case, so "C" finds c. A does not match but stays as the parent of a
    // match, while b is left out of the tree and therefore of the bytes.
    QTest::newRow("filtered tree") << "0:A;1:b;1:c" << "C" << Hex("41 00 0D 00 0A 00 09 00 63 00 0D 00 0A 00");
}

void TestOutlineWriter::encode()
{
    QFETCH(QString, outline);
    QFETCH(QString, filter);
    QFETCH(QByteArray, bytes);

    const BuiltOutline built(outline, filter);
    // fromStdString takes the length from the string, so the zero bytes in the UTF-16 text don't
    // cut it short. Hex on both sides makes a mismatch readable.
    QCOMPARE(QByteArray::fromStdString(zelm::EncodeOutline(built.tree)).toHex(' '), bytes.toHex(' '));
}

// A tree filled through AddChild alone, texts held by the caller, with a
// node whose text is a default (null) view and expansion set by hand.
void TestOutlineWriter::encodeTreeMadeByHand()
{
    zelm::OutlineTree tree;
    const zelm::NodeId r = tree.AddChild(zelm::NoNode, u"R");
    const zelm::NodeId empty = tree.AddChild(r, std::u16string_view());
    tree.AddChild(empty, u"x");
    tree.AddChild(zelm::NoNode, u"S");
    // Only this node is expanded. The expected bytes below are those of the plain notation, so
    // expansion must leave no trace in them.
    tree.SetExpanded(empty, true);
    // Children stand in parentheses after their parent's text. The node with no text shows as
    // nothing between the two opening ones: R, then "" holding x.
    QCOMPARE(RenderTree(tree), QStringLiteral("R((x)),S"));
    QCOMPARE(QByteArray::fromStdString(zelm::EncodeOutline(tree)), OutlineBytes(QStringLiteral("0:R;1:;2:x;0:S")));
}

// Levels far beyond the writer's run of tabs are written in full.
void TestOutlineWriter::deepLevels()
{
    QStringList chain;
    // Gives 151 lines, each one level below the line before. The single arg() fills both places,
    // so level 7 becomes "7:L7".
    for (int level = 0; level <= 150; ++level)
        chain << QStringLiteral("%1:L%1").arg(level);
    // From level 150, the first of these lines leaves 87 open levels at once and lands beside L64;
    // the second returns to the top.
    chain << QStringLiteral("64:back to 64") << QStringLiteral("0:top");
    const QString notation = chain.join(u';');
    const BuiltOutline built(notation);
    // 151 lines of the chain and the two after it.
    QCOMPARE(built.tree.NodeCount(), std::size_t{153});
    QCOMPARE(QByteArray::fromStdString(zelm::EncodeOutline(built.tree)), OutlineBytes(notation));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("deep.txt"));
    zelm::WriteOutlineFile(Path(fileName), built.tree);
    zelm::OutlineLines read;
    zelm::ReadOutlineFile(Path(fileName), read);
    QCOMPARE(RenderOutline(read), notation);
}

void TestOutlineWriter::readBuildSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    // The mark, A, a lone LF, a space, b and a space, with no line end after the last line.
    QVERIFY(WriteBytes(in, Hex("FF FE 41 00 0A 00 20 00 62 00 20 00")));

    zelm::OutlineLines lines;
    zelm::ReadOutlineFile(Path(in), lines);
    zelm::OutlineTree tree;
    bool searchMode = true;
    zelm::BuildTree(tree, lines, u"", searchMode);
    zelm::WriteOutlineFile(Path(out), tree);
    // The mark is gone, LF has become CR LF, the leading space has become a tab, the trailing
    // space is kept and the last line has gained an end. toHex writes lower case, hence the lower
    // case here.
    QCOMPARE(ReadBytes(out).toHex(' '), QByteArray("41 00 0d 00 0a 00 09 00 62 00 20 00 0d 00 0a 00"));
}

// Without a filter no node is expanded, and every node is still written.
void TestOutlineWriter::collapsedNodesAreWritten()
{
    const BuiltOutline built(outlineA);
    // Makes sure the tree really is collapsed; with expanded nodes the comparison below would
    // prove less.
    QCOMPARE(ExpandedState(built.tree), QStringLiteral("none"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("a.txt"));
    zelm::WriteOutlineFile(Path(fileName), built.tree);
    QCOMPARE(ReadBytes(fileName), OutlineBytes(outlineA));
}

// Content larger than the writer's pieces lands whole, in order.
void TestOutlineWriter::largeTree()
{
    const QString notation = GeneratedOutline(60000);
    const BuiltOutline built(notation);
    const QByteArray expected = OutlineBytes(notation);
    // Guards the test itself: should the generated outline shrink to 524288 bytes or less, this
    // fails instead of letting a weaker test pass.
    QVERIFY(expected.size() > 8 * 65536);
    QVERIFY(QByteArray::fromStdString(zelm::EncodeOutline(built.tree)) == expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("large.txt"));
    zelm::WriteOutlineFile(Path(fileName), built.tree);
    const QByteArray written = ReadBytes(fileName);
    // Sizes come first, so a lost or doubled piece shows up as two numbers before the plain yes or
    // no of the content check.
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);
}

// read → build → write → read → build → write: the first write normalises
// (no mark, CR LF, tabs, first line at level 0), the second changes nothing.
void TestOutlineWriter::roundTrip_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("normalised"); // the lines read back, in notation

    // Each of LF, CR and CR LF ends a line. The first line drops its two spaces and goes to level
    // 0, a tab and a space both give level 1, and the empty line before the end stays as "0:".
    QTest::newRow("mark, mixed ends, spaces") << Hex("FF FE") + Le(u"  A\n\tb\r c\r\n\r\n"sv) << "0:A;1:b;1:c;0:";
    // Top comes down from two tabs to level 0. Child keeps its level 1 and so ends up below Top,
    // although it was indented less.
    QTest::newRow("first line indented") << Le(u"\t\tTop\n\tChild\nNext"sv) << "0:Top;1:Child;0:Next";
    QTest::newRow("outline indented with spaces") << Le(std::u16string_view(OutlineText(outlineA, u' ')))
                                                  << outlineA;
    // 7A is half a unit and is dropped; b gains the line end it lacked.
    QTest::newRow("no end on last line, stray byte") << Le(u"a\r\n\tb"sv) + Hex("7A") << "0:a;1:b";
    // The sv suffix matters: it keeps the length, where a plain pointer would end at the NUL. c is
    // lost and b still gets its line end.
    QTest::newRow("NUL ends the text") << Le(u"a\r\nb\0c\r\n"sv) << "0:a;0:b";
    QTest::newRow("trailing blanks kept") << Le(u"a  \r\n\tb\t\r\n"sv) << "0:a  ;1:b\t";
    // Read low byte first, FE FF is the unit U+FFFE and not a mark, so it stays as text. The two
    // surrogates stand on different lines and remain unpaired.
    QTest::newRow("odd units kept") << Hex("FE FF 00 D8 0A 00 09 00 00 DC")
                                    << Q(u"0:\uFFFE") + QChar(0xD800) + u";1:"_s + QChar(0xDC00);
    QTest::newRow("empty file") << QByteArray() << "";
}

void TestOutlineWriter::roundTrip()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, normalised);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    QVERIFY(WriteBytes(in, input));

    {
        zelm::OutlineLines lines;
        zelm::ReadOutlineFile(Path(in), lines);
        const BuiltOutline built(std::move(lines));
        zelm::WriteOutlineFile(Path(first), built.tree);
    }
    QCOMPARE(ReadBytes(first), OutlineBytes(normalised));
    {
        zelm::OutlineLines lines;
        zelm::ReadOutlineFile(Path(first), lines);
        // Has to come before the next line, which moves the lines away.
        QCOMPARE(RenderOutline(lines), normalised);
        const BuiltOutline built(std::move(lines));
        zelm::WriteOutlineFile(Path(second), built.tree);
    }
    QCOMPARE(ReadBytes(second), ReadBytes(first));
}

void TestOutlineWriter::newFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("new.txt"));
    const BuiltOutline built(outlineA);
    QCOMPARE(Outcome([&] { zelm::WriteOutlineFile(Path(fileName), built.tree); }), QStringLiteral("ok"));
    QCOMPARE(ReadBytes(fileName), OutlineBytes(outlineA));
    // The new file must be the only entry, so nothing used during the save may stay beside it.
    QCOMPARE(Entries(dir.path()), QStringList{u"new.txt"_s});
}

// An empty tree gives a file of zero bytes, new or replacing one.
void TestOutlineWriter::emptyTree()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const zelm::OutlineTree empty;
    const QString created = dir.filePath(QStringLiteral("created.txt"));
    const QString emptied = dir.filePath(QStringLiteral("emptied.txt"));
    // The old content is longer than the new, so a save that did not shorten the file would be
    // noticed.
    QVERIFY(WriteBytes(emptied, OutlineBytes(outlineA)));

    zelm::WriteOutlineFile(Path(created), empty);
    zelm::WriteOutlineFile(Path(emptied), empty);
    // Needed besides the size check, because QFileInfo also reports size 0 for a file that does
    // not exist.
    QVERIFY(QFileInfo::exists(created));
    QCOMPARE(QFileInfo(created).size(), 0);
    QCOMPARE(QFileInfo(emptied).size(), 0);
    QCOMPARE(Entries(dir.path()), (QStringList{u"created.txt"_s, u"emptied.txt"_s}));
}

void TestOutlineWriter::replaceKeepsMode_data()
{
    QTest::addColumn<unsigned>("mode");
    // Several modes are tried because one could arise by chance: a file created with 0666 gets
    // 0640 under umask 027 and 0600 under 077. No umask turns 0666 into 0755.
    QTest::newRow("0640") << 0640u;
    QTest::newRow("0600") << 0600u;
    QTest::newRow("0604") << 0604u;
    QTest::newRow("0755") << 0755u;
}

void TestOutlineWriter::replaceKeepsMode()
{
    QFETCH(unsigned, mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("keep.txt"));
    QVERIFY(WriteBytes(fileName, OutlineBytes(QStringLiteral("0:old;1:content"))));
    // chmod sets the mode exactly, whereas a mode given at creation would pass through the umask.
    QVERIFY(::chmod(Native(fileName).constData(), mode) == 0);

    const BuiltOutline built(outlineA);
    zelm::WriteOutlineFile(Path(fileName), built.tree);
    QCOMPARE(ReadBytes(fileName), OutlineBytes(outlineA));
    QCOMPARE(QString::number(ModeOf(fileName), 8), QString::number(mode, 8));
    QCOMPARE(Entries(dir.path()), QStringList{u"keep.txt"_s});
}

// A relative name is saved relative to the current folder, and its messages
// name the absolute path.
void TestOutlineWriter::relativeName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared after dir and so destroyed before it, while the temporary folder still exists.
    CurrentFolderGuard restore;
    QVERIFY(QDir::setCurrent(dir.path()));
    // Read back instead of using dir.path(), since the system may give the current folder with
    // links in its path resolved.
    const QString here = QDir::currentPath();

    const BuiltOutline built(QStringLiteral("0:A;1:b"));
    zelm::WriteOutlineFile("rel.txt", built.tree);
    QCOMPARE(ReadBytes(here + u"/rel.txt"_s), OutlineBytes(QStringLiteral("0:A;1:b")));
    QCOMPARE(Outcome([&] { zelm::WriteOutlineFile("gone/rel.txt", built.tree); }),
             CreateErrorFor(here + u"/gone/rel.txt"_s, QStringLiteral("No such file or directory")));
    QCOMPARE(Entries(here), QStringList{u"rel.txt"_s});
}

// Saving through a link replaces the file the link names; the link stays.
void TestOutlineWriter::symlink_data()
{
    QTest::addColumn<QString>("link");       // link.txt points here
    QTest::addColumn<QString>("secondLink"); // if set, link.txt → link2.txt → this
    QTest::addColumn<QString>("target");     // the file that must get the content
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("relative link") << "real.txt" << "" << "real.txt" << true;
    // "@" stands for the temporary folder, whose path is known only when the test runs.
    QTest::newRow("absolute link") << "@/real.txt" << "" << "real.txt" << true;
    QTest::newRow("link into a subfolder") << "sub/real.txt" << "" << "sub/real.txt" << true;
    QTest::newRow("chain of links") << "link2.txt" << "sub/real.txt" << "sub/real.txt" << true;
    // The link names a file that does not exist yet; saving must create it there and not put a
    // file in place of the link.
    QTest::newRow("dangling link") << "sub/real.txt" << "" << "sub/real.txt" << false;
}

void TestOutlineWriter::symlink()
{
    QFETCH(QString, link);
    QFETCH(QString, secondLink);
    QFETCH(QString, target);
    QFETCH(bool, targetExists);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    // Made for every row, so in the dangling row only the file is missing and not its folder.
    QVERIFY(QDir(root).mkpath(QStringLiteral("sub")));
    link.replace(u'@', root);
    const QString targetPath = root + u'/' + target;
    if (targetExists) {
        QVERIFY(WriteBytes(targetPath, OutlineBytes(QStringLiteral("0:old"))));
        QVERIFY(::chmod(Native(targetPath).constData(), 0640) == 0);
    }
    // symlink() stores its first argument as written and does not check that it exists, which is
    // why the dangling row and a link2.txt made later both work.
    QVERIFY(::symlink(Native(link).constData(), Native(root + u"/link.txt"_s).constData()) == 0);
    if (!secondLink.isEmpty())
        QVERIFY(::symlink(Native(secondLink).constData(), Native(root + u"/link2.txt"_s).constData()) == 0);
    const QStringList rootBefore = Entries(root);
    const QStringList subBefore = Entries(root + u"/sub"_s);

    const BuiltOutline built(outlineA);
    QCOMPARE(Outcome([&] { zelm::WriteOutlineFile(Path(root + u"/link.txt"_s), built.tree); }), QStringLiteral("ok"));

    QVERIFY(IsSymlink(root + u"/link.txt"_s));
    QCOMPARE(LinkText(root + u"/link.txt"_s), link);
    QCOMPARE(ReadBytes(targetPath), OutlineBytes(outlineA));
    QVERIFY(!IsSymlink(targetPath));
    if (targetExists)
        QCOMPARE(QString::number(ModeOf(targetPath), 8), QStringLiteral("640"));
    // Holds for the dangling row too, because its new file appears in sub and not here.
    QCOMPARE(Entries(root), rootBefore);
    if (targetExists)
        QCOMPARE(Entries(root + u"/sub"_s), subBefore);
    else
        QCOMPARE(Entries(root + u"/sub"_s), QStringList{u"real.txt"_s});
}

void TestOutlineWriter::folderTarget()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("folder"));
    // The inner folder makes the target non-empty, so any attempt to clear or replace it would
    // show in the listing.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder/inner")));
    const BuiltOutline built(outlineA);
    QCOMPARE(Outcome([&] { zelm::WriteOutlineFile(Path(folder), built.tree); }),
             CreateErrorFor(folder, QStringLiteral("Is a directory")));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(Entries(folder), QStringList{u"inner"_s});
    QCOMPARE(Entries(dir.path()), QStringList{u"folder"_s});
}

// A pipe is refused without being opened for writing. The test holds the
// read end open (non-blocking), so a writer that did open it could not hang,
// and any bytes it sent would be seen.
void TestOutlineWriter::fifoTarget()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    QVERIFY2(::mkfifo(Native(fifo).constData(), 0600) == 0, std::strerror(errno));
    const int reader = ::open(Native(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY2(reader >= 0, std::strerror(errno));

    const BuiltOutline built(outlineA);
    const QString outcome = Outcome([&] { zelm::WriteOutlineFile(Path(fifo), built.tree); });
    char buffer[16];
    // Gives 0 when nobody has the pipe open for writing and -1 when it is open but empty; only a
    // positive count means bytes arrived. Reading and closing come before the checks, because a
    // failed QVERIFY returns from the function at once.
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);

    // Only the start of the message is compared; the reason after it is left open.
    QVERIFY2(outcome.startsWith(u"EFCreateError: Cannot create file \""_s + fifo + u"\". "_s), qPrintable(outcome));
    QVERIFY2(got <= 0, "bytes were written into the pipe");
    // A save that renamed a finished file over the name would have left a regular file here.
    QVERIFY(IsFifo(fifo));
    QCOMPARE(Entries(dir.path()), QStringList{u"pipe"_s});
}

void TestOutlineWriter::missingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("missing/out.txt"));
    const BuiltOutline built(outlineA);
    QCOMPARE(Outcome([&] { zelm::WriteOutlineFile(Path(fileName), built.tree); }),
             CreateErrorFor(fileName, QStringLiteral("No such file or directory")));
    // The save must not create the missing folder either.
    QCOMPARE(Entries(dir.path()), QStringList{});
}

// As a user without extra rights, what a plain truncating write allows is
// allowed and what it refuses is refused: a writable file in a read-only
// folder, or another user's writable file in a sticky folder, is written in
// place (same file, same owner), its old content kept meanwhile in the state
// folder and gone from there afterwards; a read-only file is refused and kept.
void TestOutlineWriter::unprivileged_data()
{
    QTest::addColumn<unsigned>("folderMode");
    QTest::addColumn<unsigned>("fileMode");
    QTest::addColumn<QString>("reason"); // empty: the save succeeds
    QTest::addColumn<bool>("otherOwner"); // the old file must belong to another user

    // Nothing can be created or renamed in a folder of mode 0555, so writing into the existing
    // file is the only way left.
    QTest::newRow("read-only folder") << 0555u << 0666u << "" << false;
    // The folder's rights would allow a new file to be renamed over this one, yet the save must
    // still be refused because the file itself is not writable.
    QTest::newRow("read-only file") << 0777u << 0444u << "Permission denied" << false;
    QTest::newRow("read-only file in read-only folder") << 0555u << 0444u << "Permission denied" << false;
    // In a sticky folder anyone may add files, but only the owner of the file or of the folder, or
    // root, may rename over one or delete it.
    QTest::newRow("another user's file in a sticky folder") << 01777u << 0666u << "" << true;
}

void TestOutlineWriter::unprivileged()
{
    QFETCH(unsigned, folderMode);
    QFETCH(unsigned, fileMode);
    QFETCH(QString, reason);
    QFETCH(bool, otherOwner);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("needs a file of another user, so the suite must run as root");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("old.txt"));
    const QByteArray oldBytes = OutlineBytes(QStringLiteral("0:old;1:bytes"));
    QVERIFY(WriteBytes(fileName, oldBytes));
    QVERIFY(::chmod(Native(fileName).constData(), fileMode) == 0);
    // Comes last, since an ordinary user could not create the file in a folder that is already
    // read-only.
    QVERIFY(::chmod(Native(dir.path()).constData(), folderMode) == 0);
    struct stat before {};
    QVERIFY(::stat(Native(fileName).constData(), &before) == 0);

    const BuiltOutline built(outlineA);
    // Only the save runs with reduced rights, and its outcome comes back as text; the checks below
    // run in this process.
    const ChildRun run = RunUnprivileged(
        [&] { return Outcome([&] { zelm::WriteOutlineFile(Path(fileName), built.tree); }); });
    ::chmod(Native(dir.path()).constData(), 0700);
    // The folder is set back to 0700 before this, the first return after the save, so that
    // QTemporaryDir can remove its content.
    if (!run.skipReason.isEmpty())
        QSKIP(qPrintable(run.skipReason));

    struct stat after {};
    QVERIFY(::stat(Native(fileName).constData(), &after) == 0);
    QCOMPARE(run.result, reason.isEmpty() ? QStringLiteral("ok") : CreateErrorFor(fileName, reason));
    QCOMPARE(ReadBytes(fileName), reason.isEmpty() ? OutlineBytes(outlineA) : oldBytes);
    QCOMPARE(QString::number(ModeOf(fileName), 8), QString::number(fileMode, 8));
    // A file renamed into place would bring its own inode, so an equal number proves that the old
    // file was written in place, or left alone when the save was refused.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(Entries(dir.path()), QStringList{u"old.txt"_s});
    // Holds for refused saves as well: no copy of the old content may remain.
    QCOMPARE(Entries(state_.RecoveryFolder()), QStringList{});
}

// Runs the tests without creating an application object. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestOutlineWriter)
#include "tst_outlinewriter.moc"
