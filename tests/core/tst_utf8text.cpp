// UTF-8 text: which files are taken for UTF-8 rather than UTF-16LE, and the
// strict decoder, both against Python's own decoder on generated files
// (utf8_cases.py), and the start of a long file judged on its own.
#include "CoreTestSupport.h"

#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/Utf8Text.h>

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace coretest;

namespace {

/// UTF-16LE bytes as the code units they hold.
std::u16string Units(const QByteArray& bytes)
{
    std::u16string units;
    // An odd byte at the end is dropped, since a unit needs two. The casts matter where char is
    // signed: the bytes FC 00 give 0x00FC, but a sign-extended FC would give 0xFFFC.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return units;
}

} // namespace

// Qt Test runs initTestCase first, so the generated cases exist before a _data slot lists them. If
// it fails, the other tests don't run.
class TestUtf8Text : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QProcess python;
        // Merged so that a Python traceback, which goes to stderr, reaches readAll() and so the
        // failure message below.
        python.setProcessChannelMode(QProcess::MergedChannels);
        python.start(QStringLiteral(QUORVEL_PYTHON),
                     {QStringLiteral(QUORVEL_CASES_SCRIPT), dir_.filePath(QStringLiteral("cases"))});
        // -1 waits without a time limit; a Python that can't be started fails here.
        QVERIFY(python.waitForFinished(-1));
        QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0, python.readAll().constData());
    }

    void againstPython_data()
    {
        QTest::addColumn<QString>("file");
        QDir cases(dir_.filePath(QStringLiteral("cases")));
        const QStringList files = cases.entryList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name);
        // Guards against a script that succeeds but writes few or no cases, which would leave the
        // test with little to compare.
        QVERIFY(files.size() > 100);
        // Chopping the four characters of ".bin" leaves the stem, to which the test adds the
        // suffix of each companion file.
        for (const QString& name : files)
            QTest::newRow(qPrintable(name.chopped(4))) << cases.filePath(name.chopped(4));
    }
    // The files beside a case decide its path: .refused must make the decoder throw, .nottext ends
    // the test after the detection check, and otherwise .text holds the expected text as UTF-16LE.
    void againstPython()
    {
        QFETCH(QString, file);
        const QByteArray bytes = ReadBytes(file + QStringLiteral(".bin"));
        const bool notText = QFile::exists(file + QStringLiteral(".nottext"));
        const bool refused = QFile::exists(file + QStringLiteral(".refused"));
        // Checked before the early returns, so bytes the decoder must refuse must also not be
        // taken for UTF-8 text.
        QCOMPARE(zelm::LooksLikeUtf8Text(View(bytes)), !notText && !refused);
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(zelm::EFReadError, zelm::DecodeUtf8Text(View(bytes)));
            return;
        }
        if (notText)
            return;
        const QByteArray python = ReadBytes(file + QStringLiteral(".text"));
        QCOMPARE(Q(zelm::DecodeUtf8Text(View(bytes))), Q(Units(python)));
        // Split into the same lines as the reader splits Python's UTF-16.
        QCOMPARE(LinesOf(zelm::DecodeUtf8Outline(View(bytes))), LinesOf(zelm::DecodeOutline(View(python))));
        // Every start of it is the start of UTF-8 text, wherever it is cut.
        for (qsizetype cut = 1; cut < bytes.size(); ++cut)
            QVERIFY2(zelm::LooksLikeUtf8Text(View(bytes.left(cut)), false), qPrintable(QString::number(cut)));
    }

    void aUtf8FileIsReadWithTheChecksOfALoad_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("recoveryLeft"); // an interrupted save's copy lies beside it
        QTest::addColumn<QString>("outcome");   // "ok", or the start of the error
        QTest::addColumn<QString>("lines");     // in outline notation, when ok
        // The literals are split because a hex escape takes every hex digit after it: unsplit, the
        // c of "chte" would join \xBC.
        QTest::newRow("text") << QByteArray("Fr\xC3\xBC" "chte\n\t\xC3\x84" "pfel\r\n") << false << "ok"
                              << QString::fromUtf8("0:Früchte;1:Äpfel");
        QTest::newRow("a UTF-8 mark is no text") << QByteArray("\xEF\xBB\xBF" "A\n\tB") << false << "ok" << "0:A;1:B";
        QTest::newRow("a recovery file stops it") << QByteArray("A\n") << true
                                                  << "EFReadError: Cannot read file" << "";
        // C3 opens a two-byte sequence, but "(" (0x28) is no continuation byte.
        QTest::newRow("no UTF-8") << QByteArray("A\n\xC3(") << false << "EFReadError: " << "";
    }

    void aUtf8FileIsReadWithTheChecksOfALoad()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, recoveryLeft);
        QFETCH(QString, outcome);
        QFETCH(QString, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closing flushes the buffered bytes, so the reader finds the whole file under its path.
        file.close();
        if (recoveryLeft) {
            // The copy stays empty: its presence under this name is enough to stop the read.
            QFile copy(dir.filePath(QStringLiteral(".notes.txt.recovery")));
            QVERIFY(copy.open(QIODevice::WriteOnly));
        }
        zelm::OutlineLines read;
        const QString got = Outcome([&] { zelm::ReadUtf8OutlineFile(Path(path), read); });
        // Only the start is compared, so a row need not spell out the whole message.
        QVERIFY2(got.startsWith(outcome), qPrintable(got));
        if (recoveryLeft)
            QVERIFY2(got.contains(QStringLiteral("interrupted")), qPrintable(got));
        if (outcome == QStringLiteral("ok"))
            QCOMPARE(RenderOutline(read), lines);
    }

    void firstBadByteIsNamed()
    {
        try {
            // The bad sequence is C3 followed by "(", at bytes 2 and 3; the error names where it
            // starts, not where it breaks.
            zelm::DecodeUtf8Text("ab\xC3(x");
            QFAIL("no error");
        } catch (const zelm::EFReadError& error) {
            QCOMPARE(Q(error.Message()), QStringLiteral("Invalid UTF-8 at byte 2"));
        }
    }

    void aCutOffSequenceCountsOnlyAtTheEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("asStart");
        QTest::addColumn<bool>("asWhole");
        // E2 82 are the first two bytes of the three-byte E2 82 AC, so more input could still
        // complete them.
        QTest::newRow("cut at the end") << QByteArray("ab\xE2\x82") << true << false;
        QTest::newRow("cut before more") << QByteArray("ab\xE2\x82x") << false << false;
        // C0 can't begin any valid sequence, so nothing that follows could mend it.
        QTest::newRow("invalid at the end") << QByteArray("ab\xC0") << false << false;
        QTest::newRow("whole") << QByteArray("ab\xE2\x82\xAC") << true << true;
        // The explicit size keeps all three bytes; without it QByteArray would stop at the zero
        // and hold just "a".
        QTest::newRow("zero byte") << QByteArray("a\0b", 3) << false << false;
    }
    void aCutOffSequenceCountsOnlyAtTheEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, asStart);
        QFETCH(bool, asWhole);
        // The second argument tells whether the bytes are the whole text: false forgives a
        // sequence cut off at the end, true doesn't.
        QCOMPARE(zelm::LooksLikeUtf8Text(View(bytes), false), asStart);
        QCOMPARE(zelm::LooksLikeUtf8Text(View(bytes), true), asWhole);
    }
};

// No application object is created; the Python process is awaited by blocking, not through an
// event loop.
QTEST_APPLESS_MAIN(TestUtf8Text)
#include "tst_utf8text.moc"
