// The rules for one line's text: its level, the case-folded match of the
// filter, and how messages and texts are converted for exceptions.

#include "CoreTestSupport.h"

#include "CaseFold.h"
#include "FoldedSearch.h"
#include "LineMatcher.h"
#include "TextConversion.h"

#include <QTest>

#include <random>
#include <type_traits>

using namespace coretest;
using namespace std::literals;
using namespace Qt::StringLiterals;

// SplitLevel is usable at compile time.
static_assert(zelm::SplitLevel(u"\t \tx").Level == 3);
// The needle goes in without FoldCase, so it is written in lower case. Because this is a
// static_assert, a broken match stops the build before any test runs.
static_assert(ContainsFolded(u"Shredder", u"red"));

// Qt Test calls the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once for each row, so the two
// names must change together. Q_OBJECT sits in a source file here, which is why the .moc file has
// to be included after the class.
class TestLineText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitLevel_data();
    void splitLevel();

    void containsFolded_data();
    void containsFolded();
    void onePassFindsTheLinesEachLineMatches();

    void exceptionText_data();
    void exceptionText();
    void exceptionHierarchy();

    void utf8ToUtf16_data();
    void utf8ToUtf16();
    void formatMessage();
    void systemErrorText();
};

void TestLineText::splitLevel_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");

    // Each leading tab or space counts as one level, whatever its width: tab, space, tab gives 3.
    // The two trailing spaces stay in the text.
    QTest::newRow("tabs and spaces") << "\t \tx  " << 3 << "x  ";
    QTest::newRow("tab inside the text") << "x\ty" << 0 << "x\ty";
    QTest::newRow("only spaces") << "  " << 2 << "";
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("only tabs") << "\t\t\t" << 3 << "";
    QTest::newRow("space tab space") << " \t x y" << 3 << "x y";
    QTest::newRow("no-break space") << Q(u"\u00A0x") << 0 << Q(u"\u00A0x");
    QTest::newRow("ideographic space") << Q(u"\u3000x") << 0 << Q(u"\u3000x");
    // Counting stops at the first unit that is neither tab nor space. The tab gives level 1, and
    // the no-break space already belongs to the text.
    QTest::newRow("tab then no-break space") << Q(u"\t\u00A0x") << 1 << Q(u"\u00A0x");
    QTest::newRow("vertical tab and form feed") << "\x0B\x0Cx" << 0 << "\x0B\x0Cx";
    QTest::newRow("no indentation") << "Colors" << 0 << "Colors";
}

void TestLineText::splitLevel()
{
    QFETCH(QString, line);
    QFETCH(int, level);
    QFETCH(QString, text);

    // The split text points into this string, so it needs a named variable that outlives the
    // split. A temporary would leave the view dangling.
    const std::u16string units = U(line);
    const zelm::LevelAndText split = zelm::SplitLevel(units);
    QCOMPARE(split.Level, static_cast<std::size_t>(level));
    QCOMPARE(Q(split.Text), text);
    // The text is the tail of the line itself, not a copy.
    QCOMPARE(static_cast<const void*>(split.Text.data()), static_cast<const void*>(units.data() + level));
}

// ContainsFolded with a needle folded by FoldCase, as the rebuild does it.
void TestLineText::containsFolded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("found");

    QTest::newRow("upper filter") << "Red" << "RED" << true;
    QTest::newRow("mixed case") << "rEd cHerry" << "ReD Ch" << true;
    QTest::newRow("inside a word") << "Shredder" << "red" << true;
    QTest::newRow("at the end") << "xxAbC" << "abc" << true;
    // The attempt at index 0 matches "a" and fails on the second "a". The search must then try
    // index 1, not skip the units it has already looked at.
    QTest::newRow("restart after a partial match") << "aab" << "ab" << true;
    QTest::newRow("overlapping") << "abab" << "bab" << true;
    QTest::newRow("whole text") << "Z" << "z" << true;
    QTest::newRow("filter longer than text") << "ab" << "abc" << false;
    // An empty needle is defined as no match, unlike the usual substring search, where an empty
    // string is found everywhere.
    QTest::newRow("empty filter matches nothing") << "abc" << "" << false;
    QTest::newRow("empty text") << "" << "a" << false;
    QTest::newRow("not found") << "Green" << "red" << false;
    QTest::newRow("accented capital folded away") << Q(u"\u00C9clair") << Q(u"\u00C9CLAIR") << true;
    // U+00C9 and U+00E9 differ by 0x20, just as "A" and "a" do, but folding covers ASCII letters
    // only, so they stay different.
    QTest::newRow("accented letters are not folded") << Q(u"\u00C9clair") << Q(u"\u00E9clair") << false;
    // "@" is 0x40 and the backquote 0x60, so they also differ by 0x20 without being letters. A
    // fold that set that bit with no range check would wrongly match them; the bracket and brace
    // rows guard the other end of the alphabet, 0x5B and 0x7B.
    QTest::newRow("at sign is not a backquote") << "`" << "@" << false;
    QTest::newRow("backquote is not an at sign") << "@" << "`" << false;
    QTest::newRow("bracket is not a brace") << "{" << "[" << false;
    QTest::newRow("brace is not a bracket") << "[" << "{" << false;
    // The low bytes of these units are 0x41 and 0x61, "A" and "a". The comparison must use all 16
    // bits, or the filter would be found here.
    QTest::newRow("letter plus 0x100") << Q(u"\u0141\u0161") << "a" << false;
    QTest::newRow("digits then letters") << "x1A" << "1a" << true;
    QTest::newRow("space") << "Red cherry" << " " << true;
    QTest::newRow("surrogate kept") << Q(u"a") + QChar(0xD800) + u"b"_s << QString(QChar(0xD800)) + u"B"_s << true;
}

void TestLineText::containsFolded()
{
    QFETCH(QString, text);
    QFETCH(QString, filter);
    QFETCH(bool, found);

    std::u16string needle = U(filter);
    zelm::FoldCase(needle);
    // Folding works in place and replaces unit by unit, so the length must not change.
    QCOMPARE(needle.size(), static_cast<std::size_t>(filter.size()));
    QCOMPARE(ContainsFolded(U(text), needle), found);
}

// what() is the UTF-8 form of Message(); Message() keeps every unit.
void TestLineText::exceptionText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("utf8");

    QTest::newRow("ASCII") << "Invalid level (2) for item \"Deep\"" << QByteArray("Invalid level (2) for item \"Deep\"");
    // The literal is split before "e" because a hex escape takes every hex digit that follows, and
    // "e" is one.
    QTest::newRow("two-byte") << Q(u"Gr\u00FC\u00DFe") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e");
    QTest::newRow("three-byte") << Q(u"\u20AC\u3000") << QByteArray("\xE2\x82\xAC\xE3\x80\x80");
    QTest::newRow("pair") << Q(u"\U0001F600") << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("lone high") << QString(QChar(0xD800)) << QByteArray("\xEF\xBF\xBD");
    QTest::newRow("lone low") << u"a"_s + QString(QChar(0xDC00)) + u"b"_s << QByteArray("a\xEF\xBF\xBD" "b");
    // The high surrogate becomes U+FFFD by itself. The letter after it must not be swallowed as
    // its second half.
    QTest::newRow("high then letter") << QString(QChar(0xDBFF)) + u"A"_s << QByteArray("\xEF\xBF\xBD" "A");
    QTest::newRow("reversed pair") << QString(QChar(0xDC00)) + QChar(0xD800)
                                   << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD");
    QTest::newRow("empty") << "" << QByteArray("");
}

void TestLineText::exceptionText()
{
    QFETCH(QString, message);
    QFETCH(QByteArray, utf8);

    const zelm::ETreeViewError error(U(message));
    QCOMPARE(Q(error.Message()), message);
    QCOMPARE(QByteArray(error.what()), utf8);
    // Calling what() through the standard base class shows that the override is reached by code
    // that knows only std::exception.
    const std::exception& base = error;
    QCOMPARE(QByteArray(base.what()), utf8);
}

void TestLineText::exceptionHierarchy()
{
    // Each file error is caught as a file error, a unit error and a standard
    // exception; a tree error is not a file error.
    auto caughtAs = [](auto thrower) {
        QStringList names;
        // Handlers are tried from top to bottom, so the narrower file error has to come before its
        // base. The thrower runs a second time below, since one throw can enter only one handler.
        // EFOpenError(u"o") thus yields "EFileStreamError", "zelm::Exception" and "o".
        try {
            thrower();
        } catch (const zelm::EFileStreamError&) {
            names << u"EFileStreamError"_s;
        } catch (const zelm::Exception&) {
            names << u"Exception"_s;
        }
        try {
            thrower();
        } catch (const std::exception& e) {
            if (dynamic_cast<const zelm::Exception*>(&e))
                names << u"zelm::Exception"_s;
            names << QString::fromUtf8(e.what());
        }
        return names.join(u',');
    };
    QCOMPARE(caughtAs([] { throw zelm::EFOpenError(u"o"); }), QStringLiteral("EFileStreamError,zelm::Exception,o"));
    QCOMPARE(caughtAs([] { throw zelm::EFCreateError(u"c"); }), QStringLiteral("EFileStreamError,zelm::Exception,c"));
    QCOMPARE(caughtAs([] { throw zelm::EFReadError(u"r"); }), QStringLiteral("EFileStreamError,zelm::Exception,r"));
    QCOMPARE(caughtAs([] { throw zelm::EFWriteError(u"w"); }), QStringLiteral("EFileStreamError,zelm::Exception,w"));
    QCOMPARE(caughtAs([] { throw zelm::ETreeViewError(u"t"); }), QStringLiteral("Exception,zelm::Exception,t"));

    // The four file errors are distinct from one another.
    const zelm::EFCreateError create(u"c");
    // The casts start from a base reference so that they test the type at run time. A failed
    // pointer cast gives null and does not throw.
    const zelm::Exception& asBase = create;
    QVERIFY(dynamic_cast<const zelm::EFCreateError*>(&asBase));
    QVERIFY(!dynamic_cast<const zelm::EFWriteError*>(&asBase));
    QVERIFY(!dynamic_cast<const zelm::EFOpenError*>(&asBase));
    QVERIFY(!dynamic_cast<const zelm::ETreeViewError*>(&asBase));
    static_assert(!std::is_base_of_v<zelm::EFileStreamError, zelm::ETreeViewError>);
    static_assert(!std::is_base_of_v<zelm::EFReadError, zelm::EFOpenError>);
}

void TestLineText::utf8ToUtf16_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("utf16");

    QTest::newRow("ASCII") << QByteArray("/tmp/a b") << "/tmp/a b";
    QTest::newRow("two and three bytes") << QByteArray("\xC3\xA9\xE2\x82\xAC") << Q(u"\u00E9\u20AC");
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << Q(u"\U0001F600");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xE9") << Q(u"caf\uFFFD");
    // Each byte of a broken sequence gives its own U+FFFD: the two bytes left after "a" give two,
    // not one for the whole cut sequence. The next three rows follow the same count, with two,
    // three and four.
    QTest::newRow("cut sequence at end") << QByteArray("a\xE2\x82") << Q(u"a\uFFFD\uFFFD");
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << Q(u"\uFFFD\uFFFD");
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << Q(u"\uFFFD\uFFFD\uFFFD");
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << Q(u"\uFFFD\uFFFD\uFFFD\uFFFD");
}

void TestLineText::utf8ToUtf16()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, utf16);
    QCOMPARE(Q(zelm::Utf8ToUtf16(View(utf8))), utf16);
    // A path with such bytes names itself the same way in messages.
    QCOMPARE(Q(zelm::PathToUtf16(std::filesystem::path(utf8.toStdString()))), utf16);
}

void TestLineText::formatMessage()
{
    // Inserted text is not scanned again. The "%s" inside the file name survives, and the second
    // argument goes to the second placeholder of the pattern.
    QCOMPARE(Q(zelm::FormatMessage(u"Cannot open file \"%s\". %s", {u"/a/%s.txt", u"Is a directory"})),
             QStringLiteral("Cannot open file \"/a/%s.txt\". Is a directory"));
    // A placeholder with no argument left stays as it is written.
    QCOMPARE(Q(zelm::FormatMessage(u"%s and %s", {u"one"})), QStringLiteral("one and %s"));
    // Only "%s" is a placeholder. Other percent signs are copied, even one at the very end, and
    // the unused argument is dropped.
    QCOMPARE(Q(zelm::FormatMessage(u"100% %d %", {u"x"})), QStringLiteral("100% %d %"));
    const std::u16string lone(1, char16_t(0xD800));
    QCOMPARE(Q(zelm::FormatMessage(u"[%s]", {lone})), u'[' + QString(QChar(0xD800)) + u']');
}

void TestLineText::systemErrorText()
{
    QCOMPARE(Q(zelm::SystemErrorText(ENOENT)), QStringLiteral("No such file or directory"));
    QCOMPARE(Q(zelm::SystemErrorText(EISDIR)), QStringLiteral("Is a directory"));
    QCOMPARE(Q(zelm::SystemErrorText(std::make_error_code(std::errc::permission_denied))),
             QStringLiteral("Permission denied"));
    // This checks only the form of the text, not its wording: it is not empty and ends in neither
    // a full stop nor a space.
    const QString text = Q(zelm::SystemErrorText(ENOSPC));
    QVERIFY(!text.isEmpty());
    QVERIFY2(!text.endsWith(u'.') && !text.endsWith(u' '), qPrintable(text));
}

// FindMatchingLines searches all lines at once; it must find exactly the lines
// whose own item text matches. Random lines from a small alphabet make
// occurrences that run across line ends, start in the indentation, and fall
// on every position of the vector blocks.
void TestLineText::onePassFindsTheLinesEachLineMatches()
{
    // The fixed seed makes each run use the same lines, so a failure can be repeated. The raw
    // generator output is taken modulo a size because the standard fixes that sequence, while the
    // results of its distributions may differ between libraries.
    std::mt19937 random(7);
    // The alphabet holds both letter cases, both indentation units and the symbol pairs that lie
    // 0x20 apart. It has no line break, so a needle can never contain one.
    const std::u16string alphabet = u"aAbB \t@`[{";
    for (int round = 0; round < 200; ++round) {
        std::u16string text;
        const int lineCount = 1 + static_cast<int>(random() % 40);
        for (int line = 0; line < lineCount; ++line) {
            // A length of 0 to 29 also produces empty lines.
            const int length = static_cast<int>(random() % 30);
            for (int i = 0; i < length; ++i)
                text += alphabet[random() % alphabet.size()];
            text += u"\r\n";
        }
        const zelm::OutlineLines lines = zelm::OutlineLines::FromText(text);
        std::u16string needle;
        // The needle has one to three units, so it is never empty and is short enough to occur
        // often.
        const int needleLength = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < needleLength; ++i)
            needle += alphabet[random() % alphabet.size()];
        zelm::FoldCase(needle);

        // The expected list is built line by line from the item text without its indentation. For
        // the line " a" the needle " a" is not expected, since the text is only "a".
        std::vector<std::uint32_t> expected;
        for (std::size_t line = 0; line < lines.Count(); ++line) {
            if (ContainsFolded(zelm::SplitLevel(lines.Line(line)).Text, needle))
                expected.push_back(static_cast<std::uint32_t>(line));
        }
        // Comparing whole vectors also requires ascending order and no line listed twice, even
        // when the needle occurs several times in it.
        QCOMPARE(zelm::FindMatchingLines(lines, needle), expected);
    }
}

// This main function creates no application object, so tests added here must not rely on one or on
// its event loop.
QTEST_APPLESS_MAIN(TestLineText)
#include "tst_linetext.moc"
