// Reading outline files: decoding UTF-16LE bytes into the master line list,
// and the errors of opening and reading real files.

#include "CoreTestSupport.h"
#include "ParallelLoops.h"

#include <Zelm/OutlineCore/OutlineReader.h>

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

using namespace coretest;
using namespace std::literals;
using namespace Qt::StringLiterals;

namespace {

/// A line list holding something, to see that a failed read leaves it alone.
zelm::OutlineLines Sentinel() { return ParseOutline(QStringLiteral("0:Keep;1:me")); }
const QString sentinelText = QStringLiteral("0:Keep;1:me");

QString Unit(char16_t c) { return QString(QChar(c)); }

} // namespace

class TestOutlineReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void decode_data();
    void decode();
    void decodeNullView();
    void eightBitTextIsOneLine_data();
    void eightBitTextIsOneLine();
    void largeFile();
    void readInRanges_data();
    void readInRanges();

    void openErrors_data();
    void openErrors();
    void readError();
    void unreadableFile();

private:
    QTemporaryDir dir_;
};

namespace {

/// The first piece the reader reads alone: a mark, then lines of eight units,
/// so that a file holding more is read in ranges after it.
QByteArray FirstPiece()
{
    QByteArray bytes = Hex("FF FE");
    const QByteArray line = Le(u"\tpiece\n"sv);
    while (bytes.size() + line.size() <= qsizetype(zelm::outlineReadPiece))
        bytes += line;
    bytes += Le(u"\r\n"sv).left(qsizetype(zelm::outlineReadPiece) - bytes.size());
    return bytes;
}

} // namespace

void TestOutlineReader::initTestCase()
{
    QVERIFY2(dir_.isValid(), qPrintable(dir_.errorString()));
}

// Every row is decoded from memory and read from a real file; both must give
// the same lines.
void TestOutlineReader::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    // The byte-order mark
    QTest::newRow("mark skipped") << Hex("FF FE 41 00") << QStringList{u"A"_s};
    QTest::newRow("only a mark") << Hex("FF FE") << QStringList{};
    QTest::newRow("mark and a stray byte") << Hex("FF FE 41") << QStringList{};
    QTest::newRow("only the first mark skipped") << Hex("FF FE FF FE 41 00") << QStringList{Unit(0xFEFF) + u"A"_s};
    QTest::newRow("mark later is text") << Hex("41 00 FF FE") << QStringList{u"A"_s + Unit(0xFEFF)};
    QTest::newRow("FE FF is a code unit") << Hex("FE FF 41 00 0A 00 42 00")
                                          << QStringList{Unit(0xFFFE) + u"A"_s, u"B"_s};
    QTest::newRow("mark on its own line start only") << Hex("FF FE 0D 00 0A 00 41 00")
                                                     << QStringList{u""_s, u"A"_s};

    // Units and bytes
    QTest::newRow("empty") << QByteArray() << QStringList{};
    QTest::newRow("one byte") << Hex("41") << QStringList{};
    QTest::newRow("low byte first") << Hex("41 01 01 41") << QStringList{Unit(0x0141) + Unit(0x4101)};
    QTest::newRow("stray last byte dropped") << Hex("41 00 0A 00 42 00 43") << QStringList{u"A"_s, u"B"_s};
    QTest::newRow("stray byte after line end") << Hex("41 00 0D 00 0A 00 42") << QStringList{u"A"_s};
    QTest::newRow("zero high byte is no break") << Hex("00 0D 00 0A 00 01") << QStringList{Unit(0x0D00) + Unit(0x0A00) + Unit(0x0100)};

    // Line ends
    QTest::newRow("CR LF") << Le(u"A\r\n"sv) << QStringList{u"A"_s};
    QTest::newRow("CR LF twice") << Le(u"A\r\n\r\n"sv) << QStringList{u"A"_s, u""_s};
    QTest::newRow("LF CR") << Le(u"A\n\rb"sv) << QStringList{u"A"_s, u""_s, u"b"_s};
    QTest::newRow("lone CR") << Le(u"A\rb"sv) << QStringList{u"A"_s, u"b"_s};
    QTest::newRow("lone LF") << Le(u"A\nb"sv) << QStringList{u"A"_s, u"b"_s};
    QTest::newRow("CR CR LF") << Le(u"A\r\r\n"sv) << QStringList{u"A"_s, u""_s};
    QTest::newRow("no end on last line") << Le(u"A\r\nb"sv) << QStringList{u"A"_s, u"b"_s};
    QTest::newRow("only a line end") << Le(u"\r\n"sv) << QStringList{u""_s};
    QTest::newRow("empty lines") << Le(u"\n\r\r\n\n"sv) << QStringList{u""_s, u""_s, u""_s, u""_s};
    QTest::newRow("mixed ends") << Le(u"a\rb\nc\r\nd"sv) << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};

    // The end of the text
    QTest::newRow("NUL ends the text") << Le(u"A\0\r\nb"sv) << QStringList{u"A"_s};
    QTest::newRow("NUL first") << Le(u"\0A\r\n"sv) << QStringList{};
    QTest::newRow("NUL after a line end") << Le(u"A\r\n\0B"sv) << QStringList{u"A"_s};
    QTest::newRow("NUL after mark") << Hex("FF FE 00 00 41 00") << QStringList{};

    // Units passed unchanged
    QTest::newRow("lone high surrogate") << Hex("00 D8") << QStringList{Unit(0xD800)};
    QTest::newRow("lone low surrogate") << Hex("00 DC 0A 00 41 00") << QStringList{Unit(0xDC00), u"A"_s};
    QTest::newRow("reversed pair") << Hex("00 DC 00 D8") << QStringList{Unit(0xDC00) + Unit(0xD800)};
    QTest::newRow("surrogate pair") << Hex("3D D8 00 DE") << QStringList{Unit(0xD83D) + Unit(0xDE00)};
    QTest::newRow("no-break and ideographic space") << Le(u"\u00A0x\r\n\u3000y"sv)
                                                     << QStringList{Unit(0x00A0) + u"x"_s, Unit(0x3000) + u"y"_s};
    QTest::newRow("indentation kept") << Le(u"\t \tA\r\n  b"sv) << QStringList{u"\t \tA"_s, u"  b"_s};
    QTest::newRow("other controls kept") << Le(u"a\x0B\x0C\x1F" u"b"sv) << QStringList{u"a\x0B\x0C\x1F" "b"_s};
}

void TestOutlineReader::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);

    QCOMPARE(LinesOf(zelm::DecodeOutline(View(bytes))), lines);

    const QString fileName = dir_.filePath(QStringLiteral("decode.txt"));
    QVERIFY(WriteBytes(fileName, bytes));
    zelm::OutlineLines read = Sentinel();
    QCOMPARE(Outcome([&] { zelm::ReadOutlineFile(Path(fileName), read); }), QStringLiteral("ok"));
    QCOMPARE(LinesOf(read), lines);
}

// A default view has no data pointer at all; it is zero bytes all the same.
void TestOutlineReader::decodeNullView()
{
    QCOMPARE(zelm::DecodeOutline(std::string_view()).Count(), std::size_t{0});
    QCOMPARE(zelm::OutlineLines::FromText(std::u16string_view()).Count(), std::size_t{0});
}

// Text in an 8-bit encoding has no zero bytes, so no pair of bytes forms a
// line end, a tab, a space or a NUL: the whole file is one line at level 0.
void TestOutlineReader::eightBitTextIsOneLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8 outline") << QByteArray("Colors\r\n\tRed\r\n\tGreen\n");
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\n");
    QTest::newRow("indented") << QByteArray("\t\t  x\r\n");
    QTest::newRow("Latin-1, odd length") << QByteArray("Caf\xE9\r\n\tb");
    QTest::newRow("two bytes") << QByteArray("ab");
}

void TestOutlineReader::eightBitTextIsOneLine()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!bytes.contains('\0'));
    const QString fileName = dir_.filePath(QStringLiteral("eightbit.txt"));
    QVERIFY(WriteBytes(fileName, bytes));
    zelm::OutlineLines lines;
    zelm::ReadOutlineFile(Path(fileName), lines);
    QCOMPARE(lines.Count(), std::size_t{1});
    QCOMPARE(lines.Line(0).size(), static_cast<std::size_t>(bytes.size() / 2));
    QCOMPARE(zelm::SplitLevel(lines.Line(0)).Level, std::size_t{0});
}

// A file much larger than the reader's first buffer, with a mark, every kind
// of line end and a stray byte: nothing is lost at buffer boundaries.
void TestOutlineReader::largeFile()
{
    QStringList expected;
    std::u16string text;
    const std::u16string_view ends[] = {u"\r\n", u"\n", u"\r"};
    for (int i = 0; i < 40000; ++i) {
        const QString line = QString(i % 5, u'\t') + QStringLiteral("item %1").arg(i);
        expected << line;
        text += U(line);
        text += ends[i % 3];
    }
    const QByteArray bytes = Hex("FF FE") + Le(std::u16string_view(text)) + Hex("7A");
    QVERIFY(bytes.size() > 4 * 65536);
    const QString fileName = dir_.filePath(QStringLiteral("large.txt"));
    QVERIFY(WriteBytes(fileName, bytes));
    zelm::OutlineLines lines;
    zelm::ReadOutlineFile(Path(fileName), lines);
    QCOMPARE(LinesOf(lines), expected);
}

// Past its first piece a file is read in ranges on all workers at once;
// each row puts range borders (tests force their size, in bytes) inside what
// must not come apart. The lines are those decoded from memory in one go.
void TestOutlineReader::readInRanges_data()
{
    QTest::addColumn<QByteArray>("rest"); // the bytes after the first piece
    QTest::addColumn<int>("rangeBytes");  // 0: the reader's own size
    QTest::addColumn<int>("workers");     // 0: all

    QByteArray lines;
    for (int i = 0; i < 300000; ++i)
        lines += Le(QString(i % 4, u'\t') + QStringLiteral("line %1\r\n").arg(i));
    QTest::newRow("megabytes, the reader's ranges") << lines << 0 << 0;
    QTest::newRow("megabytes, one worker") << lines << 0 << 1;
    QTest::newRow("a line across many ranges") << Le(u"\tone line across many ranges\r\n\t\tnext"sv) << 6 << 0;
    QTest::newRow("CR LF pairs cut") << Le(u"a\r\n\r\nb\r\n\r\r\n\n\rc"sv) << 3 << 0;
    QTest::newRow("surrogate pairs cut") << Hex("3D D8 00 DE 3D D8 01 DE 0A 00 3D D8 02 DE") << 2 << 0;
    QTest::newRow("unit cut by a short range") << Le(u"\tab\ncd"sv) << 1 << 0;
    QTest::newRow("stray last byte") << Le(u"\tx\r\ny"sv) + Hex("7A") << 4 << 0;
    QTest::newRow("U+0000 in a later range") << Le(u"\tkept\r\nmore\0dropped\r\n\tdropped"sv) << 4 << 0;
    QTest::newRow("U+0000 first in a range") << Le(u"ab\0c"sv) << 4 << 0;
    QTest::newRow("U+0000 in the last unit") << Le(u"\tab\0"sv) << 2 << 0;
    QTest::newRow("fewer bytes than ranges") << Hex("41 00 42") << 1 << 0;
    QTest::newRow("nothing after the first piece") << QByteArray() << 4 << 0;
}

void TestOutlineReader::readInRanges()
{
    QFETCH(QByteArray, rest);
    QFETCH(int, rangeBytes);
    QFETCH(int, workers);
    const QByteArray bytes = FirstPiece() + rest;
    const QStringList expected = LinesOf(zelm::DecodeOutline(View(bytes)));
    const QString fileName = dir_.filePath(QStringLiteral("ranges.txt"));
    QVERIFY(WriteBytes(fileName, bytes));

    std::optional<zelm::parallel::WorkerLimit> limit;
    if (workers != 0)
        limit.emplace(std::size_t(workers));
    zelm::parallel::ForceChunkItems(std::size_t(rangeBytes));
    zelm::OutlineLines lines = Sentinel();
    const WatchedRead read = ReadCountingPieces(fileName, lines);
    zelm::parallel::ForceChunkItems(0);
    QCOMPARE(read.outcome, QStringLiteral("ok"));
    QCOMPARE(LinesOf(lines), expected);
    // The first piece alone, then all ranges as one.
    QCOMPARE(read.pieces, rest.isEmpty() ? 1 : 2);
    bool nul = false;
    for (qsizetype at = 0; at + 1 < bytes.size(); at += 2)
        nul = nul || (bytes[at] == 0 && bytes[at + 1] == 0);
    if (!nul) // else reading stops in the range of the U+0000
        QCOMPARE(read.bytesRead, std::size_t(bytes.size()));
}

void TestOutlineReader::openErrors_data()
{
    QTest::addColumn<QString>("name");     // inside the temporary folder
    QTest::addColumn<bool>("relative");    // passed relative to the current folder
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << "missing.txt" << false << "No such file or directory";
    QTest::newRow("folder") << "folder" << false << "Is a directory";
    QTest::newRow("missing folder on the way") << "nowhere/missing.txt" << false << "No such file or directory";
    QTest::newRow("file used as a folder") << "plain.txt/x.txt" << false << "Not a directory";
    QTest::newRow("relative missing file") << "missing.txt" << true << "No such file or directory";
    QTest::newRow("relative folder") << "folder" << true << "Is a directory";
}

void TestOutlineReader::openErrors()
{
    QFETCH(QString, name);
    QFETCH(bool, relative);
    QFETCH(QString, reason);

    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("folder")));
    QVERIFY(WriteBytes(dir_.filePath(QStringLiteral("plain.txt")), Le(u"x"sv)));

    CurrentFolderGuard restore;
    QString absolute = dir_.filePath(name);
    QString passed = absolute;
    if (relative) {
        QVERIFY(QDir::setCurrent(dir_.path()));
        passed = name;
        absolute = QDir::current().absoluteFilePath(name); // as the system resolves it
    }

    zelm::OutlineLines lines = Sentinel();
    QCOMPARE(Outcome([&] { zelm::ReadOutlineFile(Path(passed), lines); }),
             u"EFOpenError: Cannot open file \""_s + absolute + u"\". "_s + reason);
    QCOMPARE(RenderOutline(lines), sentinelText);
}

// A failure after the file was opened: /proc/self/mem opens, but reading at
// offset 0 (an unmapped address) fails with EIO.
void TestOutlineReader::readError()
{
    const int probe = ::open("/proc/self/mem", O_RDONLY);
    if (probe < 0)
        QSKIP("/proc/self/mem cannot be opened here, so no read can be made to fail");
    ::close(probe);

    zelm::OutlineLines lines = Sentinel();
    const QString outcome = Outcome([&] { zelm::ReadOutlineFile("/proc/self/mem", lines); });
    QCOMPARE(outcome, QStringLiteral("EFReadError: Cannot read file \"/proc/self/mem\". Input/output error"));
    QCOMPARE(RenderOutline(lines), sentinelText);
}

void TestOutlineReader::unreadableFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = folder.filePath(QStringLiteral("secret.txt"));
    QVERIFY(WriteBytes(fileName, Le(u"A\r\n"sv)));
    QVERIFY(::chmod(QFile::encodeName(fileName).constData(), 0000) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0755) == 0);

    const ChildRun run = RunUnprivileged([&] {
        zelm::OutlineLines lines = Sentinel();
        const QString outcome = Outcome([&] { zelm::ReadOutlineFile(Path(fileName), lines); });
        return outcome + u" | "_s + RenderOutline(lines);
    });
    if (!run.skipReason.isEmpty())
        QSKIP(qPrintable(run.skipReason));
    QCOMPARE(run.result, u"EFOpenError: Cannot open file \""_s + fileName + u"\". Permission denied | "_s
                             + sentinelText);
}

QTEST_APPLESS_MAIN(TestOutlineReader)
#include "tst_outlinereader.moc"
