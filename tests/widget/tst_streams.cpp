// The stream forms of loading and saving: the format, the result and the
// errors of the file forms, devices that fail, devices that give or take a
// few bytes at a time, a process read until it ends, and no temporary file.
#include "WidgetFixture.h"

#include <QBuffer>
#include <QLineEdit>
#include <QProcess>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

/// The message of the error a call throws, with its class, or "no error".
template <class Call>
QString ErrorOf(Call call)
{
    // Handlers are tried from top to bottom, so std::exception has to stay last: placed earlier,
    // it would take every listed class that derives from it and the class name in the text would
    // be lost.
    try {
        call();
    } catch (const ETreeViewError& error) {
        return u"ETreeViewError: "_s + QString::fromStdU16String(error.Message());
    } catch (const EEditError& error) {
        return u"EEditError: "_s + QString::fromStdU16String(error.Message());
    } catch (const EFReadError& error) {
        return u"EFReadError: "_s + QString::fromStdU16String(error.Message());
    } catch (const EFWriteError& error) {
        return u"EFWriteError: "_s + QString::fromStdU16String(error.Message());
    } catch (const std::exception& other) {
        return u"another error: "_s + QString::fromUtf8(other.what());
    }
    return u"no error"_s;
}

/// A device over bytes that gives (or takes) at most `step` bytes a call and
/// fails with "reason" once `failAt` bytes have gone through (-1: never).
class TricklingDevice : public QIODevice {
public:
    // step must be at least 1, since with 0 neither direction would move a byte. failAt serves
    // both directions, but each has its own count: at_ for reading, written_.size() for writing.
    TricklingDevice(QByteArray bytes, qint64 step, bool sequential, qint64 failAt = -1)
        : bytes_(std::move(bytes)), step_(step), sequential_(sequential), failAt_(failAt)
    {
    }
    bool isSequential() const override { return sequential_; }
    // A sequential device announces no length, so a reader that relied on size() would get nothing
    // from it and has to read until the data ends.
    qint64 size() const override { return sequential_ ? 0 : bytes_.size(); }
    const QByteArray& written() const { return written_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Tested before any byte is given, so the failure falls on the call after the last good
        // one. With step 4 and failAt 7 the calls can give 4, then 3, then -1; with failAt 0 the
        // first call fails.
        if (failAt_ >= 0 && at_ >= failAt_) {
            setErrorString(u"reason"_s);
            return -1;
        }
        // At the end of the bytes the third term is 0, so the call returns 0 rather than an error.
        qint64 n = std::min({maxSize, step_, bytes_.size() - at_});
        if (failAt_ >= 0)
            n = std::min(n, failAt_ - at_);
        std::memcpy(data, bytes_.constData() + at_, static_cast<std::size_t>(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char* data, qint64 maxSize) override
    {
        if (failAt_ >= 0 && written_.size() >= failAt_) {
            setErrorString(u"reason"_s);
            return -1;
        }
        qint64 n = std::min(maxSize, step_);
        // Cuts the last good write so that exactly failAt bytes are taken: with step 4 and failAt
        // 5 that is 4, then 1, then the error.
        if (failAt_ >= 0)
            n = std::min(n, failAt_ - written_.size());
        written_.append(data, n);
        return n;
    }

private:
    QByteArray bytes_;
    QByteArray written_;
    qint64 step_;
    bool sequential_;
    qint64 failAt_;
    // The device's own read position. seek() is not overridden and does not move it, so reading
    // here can only go forward from the first byte.
    qint64 at_ = 0;
};

} // namespace

// Qt Test runs every private slot as a test function, except that a slot ending in _data supplies
// the rows for the one it is named after, which then runs once for each row.
class StreamsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsAsTheFileLoads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error");
        // The two bytes are the UTF-16 little-endian byte order mark. They must be dropped in
        // loading, or they would turn up as a character in front of the first label.
        QTest::newRow("with mark") << QByteArray("\xFF\xFE") + Le(u"A\r\n\tb\r\n\tc"_s) << u"A(b,c)"_s << u"no error"_s;
        // A lone line feed and a lone carriage return each end a line. C has no tab, so it becomes
        // a second top-level item beside A.
        QTest::newRow("without mark, lone line ends") << Le(u"A\n\tb\rC"_s) << u"A(b),C"_s << u"no error"_s;
        // The length 4 is given because a view made from the pointer alone would stop at the
        // U+0000 and leave the B out of the test data.
        QTest::newRow("stops at U+0000") << Le(std::u16string_view(u"A\n\0B", 4)) << "A" << u"no error"_s;
        // One extra byte makes the count odd. It is half of a UTF-16 unit and has to be dropped
        // without an error or a change to the last label.
        QTest::newRow("a stray last byte") << Le(u"A\n\tb"_s) + 'x' << u"A(b)"_s << u"no error"_s;
        QTest::newRow("empty") << QByteArray() << "" << u"no error"_s;
        // deep has two tabs right below A at level 0, so level 1 is skipped. A, read before the
        // error, stays in the tree, while B after it is not loaded.
        QTest::newRow("a level error") << Le(u"A\n\t\tdeep\nB"_s) << u"A"_s
                                       << u"ETreeViewError: Invalid level (2) for item \"deep\""_s;
    }
    void loadsAsTheFileLoads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        QBuffer stream(&bytes);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        TZelmSearchTreeview tree;
        QCOMPARE(ErrorOf([&] { tree.LoadFromStream(&stream); }), error);
        QCOMPARE(RenderTree(tree), shown);
        QVERIFY(!tree.SearchMode());
        // The same bytes from a file give the same tree, lines and error.
        LoadedTree f(u"0:other"_s);
        QVERIFY(WriteBytes(f.file(u"same.txt"_s), bytes));
        QCOMPARE(ErrorOf([&] { f.tree.LoadFromFile(f.file(u"same.txt"_s)); }), error);
        QCOMPARE(RenderTree(f.tree), shown);
        // The lines of the two loads are compared with each other and not with a fixed text, so
        // this holds for the rows that end in an error too.
        QCOMPARE(LinesOf(tree.SourceLines()), LinesOf(f.tree.SourceLines()));
    }

    void readsFromWhereTheDeviceStands_data()
    {
        QTest::addColumn<bool>("file"); // a QFile, else a QBuffer
        QTest::newRow("QBuffer") << false;
        QTest::newRow("QFile") << true;
    }
    void readsFromWhereTheDeviceStands()
    {
        QFETCH(bool, file);
        // Were the device read from its start, these six bytes would make three more characters in
        // front of the A. The seek below puts them behind the reading position.
        const QByteArray header("header");
        QByteArray bytes = header + Le(u"A\r\n\tb\r\n"_s);
        QTemporaryDir dir;
        QBuffer buffer(&bytes);
        // Declared after dir, so it is destroyed, and with that closed, before the folder is
        // removed.
        QFile onDisk(dir.filePath(u"with header"_s));
        QVERIFY(WriteBytes(onDisk.fileName(), bytes));
        QIODevice& stream = file ? static_cast<QIODevice&>(onDisk) : buffer;
        QVERIFY(stream.open(QIODevice::ReadOnly));
        QVERIFY(stream.seek(header.size()));
        TZelmSearchTreeview tree;
        tree.LoadFromStream(&stream);
        QCOMPARE(RenderTree(tree), u"A(b)"_s);
        QVERIFY(stream.atEnd());
    }

    void aDeviceGivingAFewBytesAtATimeIsReadWhole_data()
    {
        QTest::addColumn<qint64>("step");
        QTest::addColumn<bool>("sequential");
        // Odd steps split the two-byte UTF-16 units between calls. With step 3 the first call can
        // give the mark and only half of the A, so the pieces must be joined as bytes before they
        // are decoded.
        QTest::newRow("one byte, sequential") << qint64(1) << true;
        QTest::newRow("three bytes, sequential") << qint64(3) << true;
        QTest::newRow("three bytes, random access") << qint64(3) << false;
    }
    void aDeviceGivingAFewBytesAtATimeIsReadWhole()
    {
        QFETCH(qint64, step);
        QFETCH(bool, sequential);
        TricklingDevice stream(QByteArray("\xFF\xFE") + Le(u"Alpha\r\n\tbeta\r\n\t\tgamma\r\nDelta"_s), step, sequential);
        // Unbuffered keeps QIODevice's own read buffer out of the way, so the short reads reach
        // the loader as they come.
        QVERIFY(stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        TZelmSearchTreeview tree;
        tree.LoadFromStream(&stream);
        QCOMPARE(RenderTree(tree), u"Alpha(beta(gamma)),Delta"_s);
    }

    void aProcessIsReadUntilItEnds()
    {
        // Two writes apart: what the first read finds is only the first.
        QTemporaryDir dir;
        QVERIFY(WriteBytes(dir.filePath(u"first"_s), Le(u"A\r\n\tb\r\n"_s)));
        // This part begins with a child line whose parent A is in the first part. It fits only if
        // both writes are taken as one text.
        QVERIFY(WriteBytes(dir.filePath(u"second"_s), Le(u"\tc\r\nD\r\n"_s)));
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(u"sh"_s, {u"-c"_s, u"cat first; sleep 0.2; cat second"_s}, QIODevice::ReadOnly);
        QVERIFY(process.waitForStarted());
        TZelmSearchTreeview tree;
        tree.LoadFromStream(&process);
        QCOMPARE(RenderTree(tree), u"A(b,c),D"_s);
        QCOMPARE(process.state(), QProcess::NotRunning); // read to its end
    }

    void aFailedReadChangesNothing_data()
    {
        QTest::addColumn<qint64>("failAt");
        QTest::newRow("at once") << qint64(0);
        // Seven bytes are the three letters of New and half of the next unit, so there is already
        // text in hand when the error comes, and none of it may reach the tree.
        QTest::newRow("part way") << qint64(7);
    }
    void aFailedReadChangesNothing()
    {
        QFETCH(qint64, failAt);
        LoadedTree f(u"0:Kept;1:leaf;0:Other"_s);
        QLineEdit edit;
        f.tree.SetSearchBox(&edit);
        // The filter hides Other and puts the tree into search mode. The checks below can
        // therefore tell whether a failed load touches the shown nodes, the mode or the source
        // lines.
        edit.setText(u"leaf"_s);
        TricklingDevice stream(Le(u"New\r\n\tline\r\n"_s), 4, true, failAt);
        QVERIFY(stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QCOMPARE(ErrorOf([&] { f.tree.LoadFromStream(&stream); }), u"EFReadError: Cannot read stream. reason"_s);
        QCOMPARE(RenderTree(f.tree), u"Kept(leaf)"_s);
        QVERIFY(f.tree.SearchMode());
        QCOMPARE(LinesOf(f.tree.SourceLines()), (QStringList{u"Kept"_s, u"\tleaf"_s, u"Other"_s}));
    }

    void unreadableDeviceFailsWithItsError()
    {
        LoadedTree f(u"0:Kept;1:leaf"_s);
        // Never opened, so the read must fail. For a QFile the message names the file, while the
        // other devices below are just called a stream.
        QFile file(f.file(u"closed.txt"_s));
        const QString message = ErrorOf([&] { f.tree.LoadFromStream(&file); });
        QVERIFY2(message.startsWith(u"EFReadError: Cannot read file \""_s + file.fileName() + u"\". "_s),
                 qPrintable(message));
        QVERIFY2(message.endsWith(file.errorString()), qPrintable(message));
        QBuffer closed;
        QVERIFY(ErrorOf([&] { f.tree.LoadFromStream(&closed); }).startsWith(u"EFReadError: Cannot read stream. "_s));
        QByteArray bytes = Le(u"New"_s);
        QBuffer writeOnly(&bytes);
        QVERIFY(writeOnly.open(QIODevice::WriteOnly));
        QVERIFY(ErrorOf([&] { f.tree.LoadFromStream(&writeOnly); }).startsWith(u"EFReadError: Cannot read stream. "_s));
        QCOMPARE(RenderTree(f.tree), u"Kept(leaf)"_s); // nothing changed
    }

    void savesAsTheFileSaves_data()
    {
        // There is no column for the expected result: what SaveToFile does with the same tree is
        // the expected result.
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("filter"); // typed into the search box first
        QTest::newRow("the whole outline") << u"0:A;1:b;2:c;0:D"_s << u""_s;
        QTest::newRow("spaces become tabs") << u"0:A;1: b"_s << u""_s;
        QTest::newRow("in search mode: nothing") << u"0:A;1:b"_s << u"b"_s;
        QTest::newRow("after a level error: refused") << u"0:A;2:deep"_s << u""_s;
    }
    void savesAsTheFileSaves()
    {
        QFETCH(QString, outline);
        QFETCH(QString, filter);
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QLineEdit edit;
        tree.SetSearchBox(&edit);
        // The error text is dropped on purpose: the row with the level error throws here, and the
        // test needs the tree in the state this leaves behind.
        ErrorOf([&] { tree.LoadFromFile(WriteOutline(dir, u"in.txt"_s, outline)); });
        edit.setText(filter);
        // Opening a QBuffer for writing does not empty it; writing starts at position 0. A save
        // that writes nothing thus leaves "old" here, and the file below starts with the same
        // bytes so that the two stay comparable.
        QByteArray bytes("old");
        QBuffer stream(&bytes);
        QVERIFY(stream.open(QIODevice::WriteOnly));
        const QString streamError = ErrorOf([&] { tree.SaveToStream(&stream); });
        const QString file = dir.filePath(u"out.txt"_s);
        QVERIFY(WriteBytes(file, "old"));
        QCOMPARE(streamError, ErrorOf([&] { tree.SaveToFile(file); }));
        QCOMPARE(bytes, ReadBytes(file));
    }

    void aDeviceTakingAFewBytesAtATimeGetsThemAll()
    {
        LoadedTree f(u"0:Alpha;1:beta;0:Gamma"_s);
        TricklingDevice stream({}, 3, true);
        QVERIFY(stream.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        f.tree.SaveToStream(&stream);
        // No byte order mark is expected, and the last line has its line end too. These are 21
        // characters or 42 bytes, so at least 14 calls of three bytes are needed to pass them on.
        QCOMPARE(stream.written(), Le(u"Alpha\r\n\tbeta\r\nGamma\r\n"_s));
    }

    void aFailingOrUnwritableDeviceFailsWithItsError_data()
    {
        QTest::addColumn<qint64>("failAt"); // -1: a device open for reading only
        QTest::newRow("not open for writing") << qint64(-1);
        QTest::newRow("at once") << qint64(0);
        QTest::newRow("part way") << qint64(5);
    }
    void aFailingOrUnwritableDeviceFailsWithItsError()
    {
        QFETCH(qint64, failAt);
        LoadedTree f(u"0:A;1:b"_s);
        TricklingDevice stream({}, 4, true, failAt);
        // With failAt -1 the device is open for reading only, so QIODevice refuses the write
        // itself and writeData never runs. That is why the exact text is compared only in the
        // other rows.
        QVERIFY(stream.open((failAt < 0 ? QIODevice::ReadOnly : QIODevice::WriteOnly) | QIODevice::Unbuffered));
        const QString message = ErrorOf([&] { f.tree.SaveToStream(&stream); });
        QVERIFY2(message.startsWith(u"EFWriteError: Cannot write stream. "_s), qPrintable(message));
        if (failAt >= 0)
            QCOMPARE(message, u"EFWriteError: Cannot write stream. reason"_s);
        // Bytes taken before the failure stay in the device: 5 in the row "part way" and none in
        // the others, where std::max turns the -1 into 0.
        QCOMPARE(stream.written().size(), std::max<qint64>(failAt, 0));
    }

    void noTemporaryFolderIsNeeded()
    {
        // A temporary folder that does not exist: every outcome as before,
        // and nothing made there.
        QTemporaryDir temporary;
        // The outer folder has to be made before TMPDIR changes, because QTemporaryDir itself
        // looks there for its place.
        const QString missing = temporary.filePath(u"missing"_s);
        const QByteArray before = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(missing));
        QString outcomes;
        {
            TZelmSearchTreeview tree;
            QByteArray good = Le(u"A\r\n\tb\r\n"_s);
            QBuffer in(&good);
            QVERIFY(in.open(QIODevice::ReadOnly));
            outcomes += ErrorOf([&] { tree.LoadFromStream(&in); }) + u'|';
            QByteArray out;
            QBuffer saved(&out);
            QVERIFY(saved.open(QIODevice::WriteOnly));
            outcomes += ErrorOf([&] { tree.SaveToStream(&saved); }) + u'|';
            QCOMPARE(out, good);
            // One device serves the failed load and the failed save, as reading and writing are
            // counted apart and each fails after two bytes. The save still has A and b to write,
            // since the failed load left the tree as it was.
            TricklingDevice failing(good, 4, true, 2);
            QVERIFY(failing.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
            outcomes += ErrorOf([&] { tree.LoadFromStream(&failing); }) + u'|';
            outcomes += ErrorOf([&] { tree.SaveToStream(&failing); }) + u'|';
            QByteArray bad = Le(u"A\n\t\tdeep"_s);
            QBuffer malformed(&bad);
            QVERIFY(malformed.open(QIODevice::ReadOnly));
            outcomes += ErrorOf([&] { tree.LoadFromStream(&malformed); });
        }
        qputenv("TMPDIR", before);
        // The texts are collected above and compared only here, after TMPDIR has its value back.
        QCOMPARE(outcomes, u"no error|no error|EFReadError: Cannot read stream. reason|"
                           "EFWriteError: Cannot write stream. reason|"
                           "ETreeViewError: Invalid level (2) for item \"deep\""_s);
        QVERIFY(!QFileInfo::exists(missing));
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the moc output has to be included below it, or
// its meta-object would be undefined at link time.
QTEST_MAIN(StreamsTest)
#include "tst_streams.moc"
