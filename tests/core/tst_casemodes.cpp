// The three case modes: the Unicode folding table against Qt's own folding
// and against Unicode's data file, the matcher's shortcuts for every code
// unit that folds, and the rebuild in every mode and on every path against a
// plain reference, on generated outlines in German, Russian, Greek, Turkish
// and with characters outside the BMP.

#include "CoreTestSupport.h"

#include "CaseModeFolding.h"
#include "LetterSet.h"
#include "BlockScans.h"
#include "LineMatcher.h"
#include "NarrowingCache.h"
#include "ParallelLoops.h"
#include "RebuildPaths.h"

#include <Zelm/OutlineCore/CaseMode.h>

#include <QChar>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

using namespace coretest;
using namespace std::literals;
using namespace Qt::StringLiterals;

using zelm::TCaseMode;

Q_DECLARE_METATYPE(zelm::TCaseMode)

namespace {

/// Unicode's case folding data, as the build was told where to find it.
const QString caseFoldingFile = QStringLiteral(QUORVEL_CASE_FOLDING_FILE);

constexpr TCaseMode allModes[] = {TCaseMode::AsciiFold, TCaseMode::UnicodeFold, TCaseMode::MatchCase};

/// The reference fold of one code unit: A-Z by hand, Unicode's simple
/// folding by Qt (one unit to one unit, a surrogate to itself), or none.
char16_t referenceFold(char16_t c, TCaseMode mode)
{
    switch (mode) {
    case TCaseMode::AsciiFold: return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
    case TCaseMode::UnicodeFold: return QChar(c).toCaseFolded().unicode();
    case TCaseMode::MatchCase: return c;
    }
    return c;
}

std::u16string referenceFold(std::u16string_view text, TCaseMode mode)
{
    std::u16string folded(text);
    for (char16_t& c : folded)
        c = referenceFold(c, mode);
    return folded;
}

/// The number of leading tabs and spaces, and the rest.
std::pair<std::size_t, std::u16string_view> levelAndText(std::u16string_view line)
{
    std::size_t level = 0;
    while (level < line.size() && (line[level] == u'\t' || line[level] == u' '))
        ++level;
    return {level, line.substr(level)};
}

/// What a rebuild made, or must make.
struct Result {
    QString outcome;
    QStringList nodes; // pre-order, "level:text"
    QString expanded;
    std::size_t matchCount = 0;
    std::size_t shownCount = 0;
    bool searchMode = false;

    QString Text() const
    {
        return QStringLiteral("%1|%2|%3|matched %4, shown %5|%6")
            .arg(outcome, nodes.join(u';'), expanded)
            .arg(matchCount)
            .arg(shownCount)
            .arg(searchMode ? u"search"_s : u"whole"_s);
    }
};

/// The rebuild written out the plain way: the prune pass from the last line
/// to the first with each line's fold (`folded`, the lines' item texts folded
/// by the reference) and find, then the build pass with the level error, the
/// nodes before it kept.
Result referenceRebuild(const std::vector<std::u16string>& lines, const std::vector<std::u16string>& folded,
                        std::u16string_view filter, TCaseMode mode)
{
    const std::u16string needle = referenceFold(filter, mode);
    const std::size_t n = lines.size();
    std::vector<bool> keep(n, true);
    std::vector<bool> matched(n, false);
    if (!needle.empty()) {
        std::size_t previous = 0;
        bool pending = false;
        long expected = 0;
        for (std::size_t i = n; i-- > 0;) {
            const auto [level, text] = levelAndText(lines[i]);
            if (level >= previous) {
                matched[i] = !text.empty() && folded[i].find(needle) != std::u16string::npos;
                keep[i] = matched[i];
                if (matched[i]) {
                    pending = true;
                    expected = static_cast<long>(level) - 1;
                }
            } else if (level + 1 == previous) {
                keep[i] = pending && static_cast<long>(level) == expected;
                if (keep[i]) {
                    --expected;
                    if (level == 0)
                        pending = false;
                }
            }
            previous = level;
        }
    }
    Result result;
    result.outcome = QStringLiteral("ok");
    result.searchMode = !needle.empty();
    std::size_t last = 0;
    std::vector<std::pair<std::size_t, bool>> built; // each node's level, and whether its text holds the filter
    for (std::size_t i = 0; i < n; ++i) {
        if (!keep[i])
            continue;
        const auto [level, text] = levelAndText(lines[i]);
        std::size_t nodeLevel = 0;
        if (result.shownCount != 0) {
            if (level > last + 1) {
                result.outcome = QStringLiteral("ETreeViewError: Invalid level (%1) for item \"%2\"").arg(level).arg(Q(text));
                break;
            }
            nodeLevel = level;
        }
        result.nodes << QString::number(nodeLevel) + u':' + Q(text);
        ++result.shownCount;
        built.emplace_back(nodeLevel, !needle.empty() && folded[i].find(needle) != std::u16string::npos);
        last = nodeLevel;
    }
    // The matches are the nodes left without children whose text holds the
    // filter: every leaf of a well-formed outline's tree, and in one that
    // jumps a level, a kept parent whose children did not come.
    for (std::size_t node = 0; node < built.size(); ++node) {
        const bool childless = node + 1 == built.size() || built[node + 1].first <= built[node].first;
        result.matchCount += childless && built[node].second;
    }
    result.expanded = result.shownCount == 0 ? u"empty"_s : result.searchMode ? u"all"_s : u"none"_s;
    return result;
}

/// A tree filled one node at a time through AddChild, as a tree that watches
/// each node gets it.
class NodeByNodeTree : public zelm::OutlineTree {};

/// A rebuild by the core, on a path, described as the reference describes one.
Result rebuilt(zelm::OutlineTree& tree, const zelm::OutlineLines& lines, std::u16string_view filter, TCaseMode mode,
               zelm::PrunePath path)
{
    Result result;
    zelm::RebuildCounts counts{99, 99}; // the wrong values, to see them set
    result.outcome = Outcome([&] {
        zelm::BuildTree(tree, lines, std::u16string(filter), result.searchMode, mode, counts, path);
    });
    result.nodes = PreOrder(tree);
    result.expanded = ExpandedState(tree);
    result.matchCount = counts.MatchCount;
    result.shownCount = counts.ShownCount;
    const QString problems = TreeProblems(tree);
    if (!problems.isEmpty())
        result.outcome += u" (tree: "_s + problems + u")"_s;
    return result;
}

// --- Generated outlines in many languages ------------------------------------

/// Words whose folding differs between the modes: German, Russian, Greek
/// (with final sigma and the micro sign), Turkish dotted and dotless i, the
/// Kelvin sign and long s, Cherokee (which folds to upper case), full-width
/// Latin, and Deseret and emoji outside the BMP (surrogate pairs).
const std::u16string_view words[] = {
    u"Übersicht", u"Straße", u"GRÖSSE", u"Äpfel", u"öl", u"Müller", u"weiß", u"\u1E9Ei",
    u"Москва", u"дом", u"Привет", u"ЁЛКА", u"ёжик", u"Сибирь", u"тест", u"\u1C84\u1C85",
    u"Σοφία", u"ΟΔΟΣ", u"λόγος", u"ς", u"\u00B5m", u"ΜΙΚΡΌ", u"θ\u03D1\u03F4",
    u"İstanbul", u"ılık", u"IŞIK", u"iğne", u"DİYARBAKIR",
    u"\u212Aelvin", u"\u017Fun", u"Kiss", u"SOS",
    u"\u13A0\uAB70", u"\uFF21\uFF42", u"\U00010400\U00010401", u"\U00010428ab", u"x\U0001F600y",
};

enum class Shape { WellFormed, Jumps, FirstIndented };

/// The lines of a generated outline: 1 to 3 words a line, each as it is,
/// upper- or lower-cased by Qt, or with its first unit flipped; now and then
/// an empty item text.
std::vector<std::u16string> generatedOutline(Shape shape, unsigned seed, std::size_t count)
{
    std::mt19937 random(seed);
    std::vector<std::u16string> lines;
    int level = shape == Shape::FirstIndented ? 2 : 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) {
            const unsigned roll = random() % 100;
            if (shape == Shape::Jumps && roll < 6)
                level += 2 + static_cast<int>(random() % 2);
            else if (roll < 45)
                ++level;
            else if (roll >= 80)
                level = static_cast<int>(random() % static_cast<unsigned>(level + 1));
        }
        std::u16string line(static_cast<std::size_t>(level), u'\t');
        const unsigned wordCount = random() % 12 == 0 ? 0 : 1 + random() % 3;
        for (unsigned w = 0; w < wordCount; ++w) {
            if (w != 0)
                line += u' ';
            QString word = Q(words[random() % std::size(words)]);
            switch (random() % 4) {
            case 0: word = word.toUpper(); break;
            case 1: word = word.toLower(); break;
            case 2: word[0] = word[0].isUpper() ? word[0].toLower() : word[0].toUpper(); break;
            default: break;
            }
            line += U(word);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::u16string joined(const std::vector<std::u16string>& lines)
{
    std::u16string text;
    for (const std::u16string& line : lines)
        text += line + u"\r\n";
    return text;
}

/// Filters that fold differently in each mode, and pieces of the words cut
/// at random places (a surrogate pair's half now and then), in random case.
std::vector<std::u16string> filtersFor(unsigned seed)
{
    std::vector<std::u16string> filters = {
        u"über", u"ÜBER", u"straße", u"STRASSE", u"\u1E9E", u"ß", u"ö",
        u"москва", u"ДОМ", u"ё", u"Т", u"т", u"\u1C84",
        u"σοφία", u"ΟΔΟΣ", u"ς", u"σ", u"Σ", u"µ", u"μ", u"\u03D1",
        u"i", u"I", u"İ", u"ı", u"istanbul", u"ISTANBUL",
        u"k", u"K", u"kelvin", u"s", u"S",
        u"\u13A0", u"\uAB70", u"\uFF41", u"\U00010400", u"\U00010428", u"\xD801", u"\U0001F600",
        u"e", u"a b", u" ", u"zzz",
        u"y", u"Y", // in DİYARBAKIR Y is the seventh capital: past the case set's pairs
    };
    std::mt19937 random(seed * 7919u);
    for (int i = 0; i < 8; ++i) {
        const std::u16string_view word = words[random() % std::size(words)];
        const std::size_t from = random() % word.size();
        const std::size_t length = 1 + random() % std::min<std::size_t>(4, word.size() - from);
        QString piece = Q(word.substr(from, length));
        piece = random() % 2 ? piece.toUpper() : piece.toLower();
        filters.push_back(U(piece));
    }
    return filters;
}

} // namespace

class TestCaseModes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test runs with the widest vector scans the processor has and
    // again with the narrowest, so that both are checked on one machine.
    void initTestCase_data();
    void init();
    void cleanup();

    void unicodeTableIsQtsSimpleFolding();
    void unicodeTableIsTheDataFile();
    void foldText_data();
    void foldText();
    void matcherFindsEveryUnitThatFolds_data();
    void matcherFindsEveryUnitThatFolds();
    void bothMatchStrategiesInEveryMode_data();
    void bothMatchStrategiesInEveryMode();
    void oneScanOverLinesOfEveryLength_data();
    void oneScanOverLinesOfEveryLength();
    void rebuildRules_data();
    void rebuildRules();
    void everyPathMatchesTheReference_data();
    void everyPathMatchesTheReference();
    void caseSetsFollowTheLines();
};

void TestCaseModes::initTestCase_data()
{
    QTest::addColumn<bool>("narrowestScans");
    QTest::newRow("widest scans") << false;
    QTest::newRow("narrowest scans") << true;
}

void TestCaseModes::init()
{
    QFETCH_GLOBAL(bool, narrowestScans);
    zelm::block_scans::UseNarrowest(narrowestScans);
}

void TestCaseModes::cleanup()
{
    zelm::parallel::ForceChunkItems(0);
    zelm::block_scans::UseNarrowest(false);
}

// Every code unit of the BMP folds in UnicodeFold exactly as Qt's
// QChar::toCaseFolded folds it, which is Unicode's simple folding.
void TestCaseModes::unicodeTableIsQtsSimpleFolding()
{
    QStringList differences;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const auto unit = static_cast<char16_t>(c);
        if (zelm::FoldUnicode(unit) != referenceFold(unit, TCaseMode::UnicodeFold))
            differences << QString::asprintf("U+%04X: %04X, Qt %04X", unsigned(c), unsigned(zelm::FoldUnicode(unit)),
                                             unsigned(referenceFold(unit, TCaseMode::UnicodeFold)));
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u"; ")));
    // The folding is idempotent, so a folded filter is a fixed point.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const auto folded = zelm::FoldUnicode(static_cast<char16_t>(c));
        QCOMPARE(zelm::FoldUnicode(folded), folded);
    }
}

// The table is Unicode's CaseFolding.txt, read here on its own: the C and S
// lines that map one BMP unit to one, nothing else.
void TestCaseModes::unicodeTableIsTheDataFile()
{
    QFile file(caseFoldingFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        QSKIP("Unicode's CaseFolding.txt is not installed (Debian package unicode-data)");
    const QString data = QString::fromUtf8(file.readAll());
    const QRegularExpression version(QStringLiteral("^# CaseFolding-([0-9.]+)\\.txt"),
                                     QRegularExpression::MultilineOption);
    QCOMPARE(version.match(data).captured(1), QString::fromLatin1(zelm::unicodefold::UnicodeVersion));

    std::vector<char16_t> expected(0x10000);
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        expected[c] = static_cast<char16_t>(c);
    std::size_t mapped = 0;
    for (const QString& line : data.split(u'\n')) {
        const QStringList fields = line.section(u'#', 0, 0).split(u';');
        if (fields.size() < 3)
            continue;
        const QString status = fields[1].trimmed();
        const QStringList to = fields[2].trimmed().split(u' ', Qt::SkipEmptyParts);
        bool ok = false;
        const uint from = fields[0].trimmed().toUInt(&ok, 16);
        QVERIFY(ok);
        if ((status != u"C"_s && status != u"S"_s) || to.size() != 1 || from > 0xFFFF
            || to[0].toUInt(nullptr, 16) > 0xFFFF)
            continue;
        expected[from] = static_cast<char16_t>(to[0].toUInt(nullptr, 16));
        ++mapped;
    }
    QCOMPARE(mapped, zelm::unicodefold::FoldedUnitCount);
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        QCOMPARE(zelm::FoldUnicode(static_cast<char16_t>(c)), expected[c]);
}

void TestCaseModes::foldText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ascii");
    QTest::addColumn<QString>("unicode");

    QTest::newRow("English") << "Red CHERRY" << "red cherry" << "red cherry";
    QTest::newRow("German") << Q(u"ÜBERSICHT Straße") << Q(u"Übersicht straße") << Q(u"übersicht straße");
    QTest::newRow("capital sharp s") << Q(u"\u1E9E") << Q(u"\u1E9E") << Q(u"ß");
    QTest::newRow("Russian") << Q(u"МОСКВА Ёж") << Q(u"МОСКВА Ёж") << Q(u"москва ёж");
    QTest::newRow("Russian old forms") << Q(u"\u1C84\u1C85\u1C80") << Q(u"\u1C84\u1C85\u1C80") << Q(u"ттв");
    QTest::newRow("Greek with final sigma") << Q(u"ΟΔΟΣ \u03BF\u03B4\u03BF\u03C2") << Q(u"ΟΔΟΣ \u03BF\u03B4\u03BF\u03C2")
                                            << Q(u"\u03BF\u03B4\u03BF\u03C3 \u03BF\u03B4\u03BF\u03C3");
    QTest::newRow("micro sign") << Q(u"\u00B5\u039C") << Q(u"\u00B5\u039C") << Q(u"μμ");
    QTest::newRow("Turkish") << Q(u"İIıi") << Q(u"İiıi") << Q(u"İiıi");
    QTest::newRow("Kelvin sign, long s") << Q(u"\u212A\u017F") << Q(u"\u212A\u017F") << Q(u"ks");
    QTest::newRow("Cherokee folds to upper case") << Q(u"\uAB70\u13A0\u13F8") << Q(u"\uAB70\u13A0\u13F8")
                                                  << Q(u"\u13A0\u13A0\u13F0");
    QTest::newRow("full width") << Q(u"\uFF21\uFF41") << Q(u"\uFF21\uFF41") << Q(u"\uFF41\uFF41");
    QTest::newRow("Deseret pair stays") << Q(u"\U00010400A") << Q(u"\U00010400a") << Q(u"\U00010400a");
    QTest::newRow("lone surrogates stay") << Q(u"\xD801\xDC00") << Q(u"\xD801\xDC00") << Q(u"\xD801\xDC00");
    QTest::newRow("empty") << "" << "" << "";
}

// FoldText in each mode; the length never changes.
void TestCaseModes::foldText()
{
    QFETCH(QString, text);
    QFETCH(QString, ascii);
    QFETCH(QString, unicode);
    QCOMPARE(Q(zelm::FoldText(U(text), TCaseMode::AsciiFold)), ascii);
    QCOMPARE(Q(zelm::FoldText(U(text), TCaseMode::UnicodeFold)), unicode);
    QCOMPARE(Q(zelm::FoldText(U(text), TCaseMode::MatchCase)), text);
    QCOMPARE(Q(zelm::FoldText(U(text), TCaseMode::UnicodeFold)).size(), text.size());
}

void TestCaseModes::matcherFindsEveryUnitThatFolds_data()
{
    QTest::addColumn<TCaseMode>("mode");
    QTest::addColumn<QString>("padding"); // around each unit in its line
    for (const TCaseMode mode : allModes) {
        for (const char* padding : {"", "xyz"})
            QTest::addRow("%s, \"%s\"", zelm::CaseModeName(mode), padding) << mode << QString::fromLatin1(padding);
    }
}

// Every unit that folds to another or is folded to, and every printable
// ASCII unit, eight to a line: for each folded unit as a filter of its own
// and with padding before, after and around it (so that it is the first, the
// last or a middle unit of the filter), the matcher finds exactly the lines
// the reference finds, by letter sets and search per line, and by one scan.
// Every unit's fold is a filter in UnicodeFold; in the other modes, where a
// unit beyond ASCII only ever matches itself, every ASCII unit and a sample
// of the others.
void TestCaseModes::matcherFindsEveryUnitThatFolds()
{
    QFETCH(TCaseMode, mode);
    QFETCH(QString, padding);

    std::set<char16_t> units;
    for (char16_t c = 0x21; c < 0x7F; ++c)
        units.insert(c);
    for (const auto& [folded, source] : zelm::unicodefold::Sources) {
        units.insert(folded);
        units.insert(source);
    }
    const std::u16string pad = U(padding);
    std::u16string text;
    std::size_t inLine = 0;
    for (const char16_t c : units) {
        text += pad + c + pad;
        if (++inLine % 8 == 0)
            text += u"\n";
    }
    // Each letter's two cases in one line, and its capital beside another
    // small letter.
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        const auto capital = static_cast<char16_t>(c - 0x20);
        text += u"\n"s + pad + c + capital + pad + u"\n"s + pad + capital + u"q" + pad;
    }
    // Lines of many capitals: MatchCase's case sets record the small letters
    // of the first six alone.
    for (const std::u16string_view many : {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ ab xyz"sv, u"ABCDEFGH fgh"sv, u"QRSTUVWZ vwxyz"sv})
        text += u"\n"s + pad + std::u16string(many) + pad;
    const zelm::OutlineLines lines = zelm::OutlineLines::FromText(text);
    std::vector<std::u16string> foldedLines;
    for (std::size_t i = 0; i < lines.Count(); ++i)
        foldedLines.push_back(referenceFold(lines.ItemText(i), mode));

    std::set<char16_t> needles;
    std::size_t sample = 0;
    for (const char16_t c : units) {
        if (mode == TCaseMode::UnicodeFold || c < 0x80 || sample++ % 16 == 0)
            needles.insert(referenceFold(c, mode));
    }
    std::vector<std::uint64_t> bits((lines.Count() + 63) / 64);
    for (const char16_t needle : needles) {
        const std::u16string alone(1, needle);
        for (const std::u16string& filter : {alone, pad + alone + pad, alone + pad, pad + alone}) {
            if (filter.size() > 1 && pad.empty())
                break;
            std::vector<std::uint32_t> expected;
            for (std::size_t i = 0; i < lines.Count(); ++i) {
                if (foldedLines[i].find(filter) != std::u16string::npos)
                    expected.push_back(static_cast<std::uint32_t>(i));
            }
            const zelm::LineMatcher matcher(filter, mode);
            zelm::LineMatcher withCaseSets(filter, mode);
            withCaseSets.UseCaseSets(lines);
            std::fill(bits.begin(), bits.end(), 0);
            matcher.MarkMatchesInOneScan(lines, 0, lines.Count(), bits.data());
            std::vector<std::uint32_t> found;
            std::vector<std::uint32_t> foundWithCaseSets;
            std::vector<std::uint32_t> scanned;
            for (std::size_t i = 0; i < lines.Count(); ++i) {
                if (matcher.Matches(lines, i))
                    found.push_back(static_cast<std::uint32_t>(i));
                if (withCaseSets.Matches(lines, i))
                    foundWithCaseSets.push_back(static_cast<std::uint32_t>(i));
                if (bits[i / 64] >> (i % 64) & 1)
                    scanned.push_back(static_cast<std::uint32_t>(i));
            }
            const QByteArray what = QStringLiteral("filter \"%1\" (U+%2)")
                                        .arg(Q(filter))
                                        .arg(unsigned(needle), 4, 16, QLatin1Char('0'))
                                        .toUtf8();
            QVERIFY2(found == expected, what.constData());
            QVERIFY2(foundWithCaseSets == expected, what.constData());
            QVERIFY2(scanned == expected, what.constData());
        }
    }
}

void TestCaseModes::oneScanOverLinesOfEveryLength_data()
{
    QTest::addColumn<TCaseMode>("mode");
    QTest::addColumn<QString>("filter");
    for (const TCaseMode mode : allModes) {
        for (const QString& filter : {u"q"_s, u"qz"_s, u"qzQ"_s, u"qzq"_s, u"qzqz"_s, u"qzqzq"_s, u"\u00df\u0436"_s, u" q"_s, u"  qz"_s})
            QTest::addRow("%s \"%s\"", zelm::CaseModeName(mode), qPrintable(filter)) << mode << filter;
    }
}

// The one scan decides the lines in tiles of some thousands of units, from
// where the line ends lie in them: lines of every length around a tile's,
// longer ones, each kind of line end, and the filter at each end of an item
// text, at a tile's border, in the indentation and cut by a line end, in the
// whole list and in chunks that start anywhere, against a plain search of
// each line.
void TestCaseModes::oneScanOverLinesOfEveryLength()
{
    QFETCH(TCaseMode, mode);
    QFETCH(QString, filter);
    const std::u16string needle = U(filter);
    std::mt19937 random(7);
    const std::u16string letters = u"qzQZ\u00df\u0436\u0416 ";
    const auto randomText = [&](std::size_t length) {
        std::u16string text;
        for (std::size_t i = 0; i < length; ++i)
            text += letters[random() % letters.size()];
        return text;
    };
    std::u16string text;
    const std::size_t lengths[] = {0, 1, 2, 3, 4, 5, 31, 63, 64, 65, 66, 127, 129, 4090, 4094, 4095, 4096, 4097, 4100, 6000, 9000};
    for (int round = 0; round < 4; ++round) {
        for (const std::size_t length : lengths) {
            const std::u16string indent(random() % 3, round < 2 ? u'\t' : u' '); // spaces: a filter may begin with one
            std::u16string item = randomText(length);
            if (item.size() >= needle.size() && random() % 2 == 0) { // at the start, or at the end
                const std::size_t at = random() % 2 == 0 ? 0 : item.size() - needle.size();
                item.replace(at, needle.size(), needle);
            }
            static constexpr std::u16string_view lineEnds[] = {u"\r\n", u"\n", u"\r", u"\r\n"};
            text += indent + item + std::u16string(lineEnds[round]);
        }
        text += needle.substr(0, 1) + u"\n"s + needle.substr(1) + u"\n"; // cut by a line end
        text += u"\t"s + needle + u"\n  "s + needle + u"\n"; // after the indentation alone
    }
    // Lines whose last position falls about a tile's length past the begin
    // of a tile, the filter there, nothing else in them to find: each after
    // a line longer than a tile, so that a tile starts there, alone or after
    // lines that make the tile one of many hits.
    for (const bool busy : {false, true}) {
        for (std::size_t indent = 0; indent < 3; ++indent) {
            for (std::size_t past = 4094; past < 4100; ++past) {
                text += randomText(9000) + u"\n";
                std::size_t before = 0;
                for (int hits = 0; busy && hits < 30; ++hits, before += needle.size() + 61)
                    text += needle + std::u16string(60, u'y') + u"\n";
                text += std::u16string(indent, u'\t') + std::u16string(past - before - indent, u'y') + needle + u"\n";
                // The filter's leading space in the indentation, which is no
                // text, in a tile of few hits.
                text += u"  "s + needle.substr(1) + std::u16string(past % 40, u'y') + u"\n";
                text += std::u16string(5000, u'y') + u"\n";
            }
        }
    }
    text += randomText(4095) + needle; // the last line, no line end
    const zelm::OutlineLines lines = zelm::OutlineLines::FromText(text);
    const std::u16string folded = zelm::FoldText(needle, mode);
    std::vector<bool> expected(lines.Count());
    for (std::size_t i = 0; i < lines.Count(); ++i)
        expected[i] = referenceFold(lines.ItemText(i), mode).find(folded) != std::u16string::npos;
    QVERIFY(std::count(expected.begin(), expected.end(), true) > 20);

    const zelm::LineMatcher matcher(folded, mode);
    for (const std::size_t chunk : {lines.Count(), std::size_t{7}, std::size_t{1}}) {
        for (std::size_t begin = 0; begin < lines.Count(); begin += chunk) {
            const std::size_t end = std::min(lines.Count(), begin + chunk);
            const std::size_t firstBit = begin % 64;
            std::vector<std::uint64_t> bits((firstBit + end - begin + 63) / 64);
            matcher.MarkMatchesInOneScan(lines, begin, end, bits.data(), firstBit);
            for (std::size_t line = begin; line < end; ++line) {
                const std::size_t bit = firstBit + line - begin;
                const bool found = (bits[bit / 64] >> (bit % 64) & 1) != 0;
                QVERIFY2(found == expected[line], qPrintable(u"line %1 of %2, chunks of %3"_s.arg(line).arg(lines.Count()).arg(chunk)));
            }
        }
    }
}

void TestCaseModes::bothMatchStrategiesInEveryMode_data()
{
    QTest::addColumn<TCaseMode>("mode");
    for (const TCaseMode mode : allModes)
        QTest::addRow("%s", zelm::CaseModeName(mode)) << mode;
}

// A generated outline reaches, in every mode, both ways of matching: one
// scan over the text for a filter whose classes most lines hold, and a search
// per admitted line for a rare one (among as many empty lines again: a word
// of the generator is in about one line in twenty); and a one-letter filter
// the letter sets decide alone where the mode lets them.
void TestCaseModes::bothMatchStrategiesInEveryMode()
{
    QFETCH(TCaseMode, mode);
    std::vector<std::u16string> generated = generatedOutline(Shape::WellFormed, 1, 2000);
    generated.resize(4000);
    const zelm::OutlineLines lines = zelm::OutlineLines::FromText(joined(generated));
    const auto folded = [&](std::u16string_view filter) { return zelm::FoldText(filter, mode); };
    QVERIFY(zelm::LineMatcher(folded(u"ик"), mode).ManyCandidates(lines));
    QVERIFY(!zelm::LineMatcher(folded(u"lvin"), mode).ManyCandidates(lines));
    QVERIFY(!zelm::FindMatchingLines(lines, folded(u"ик"), mode).empty());
    QVERIFY(!zelm::FindMatchingLines(lines, folded(u"lvin"), mode).empty());

    QCOMPARE(zelm::LetterSetDecides(u"a", mode), mode != TCaseMode::MatchCase);
    QCOMPARE(zelm::LetterSetDecides(u"k", mode), mode == TCaseMode::AsciiFold); // and the Kelvin sign
    QVERIFY(!zelm::LetterSetDecides(u"ab", mode));
    QVERIFY(!zelm::LetterSetDecides(u"ä", mode));
}

void TestCaseModes::rebuildRules_data()
{
    QTest::addColumn<TCaseMode>("mode");
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("error"); // empty: no error
    QTest::addColumn<QString>("expanded");
    QTest::addColumn<int>("matchCount");
    QTest::addColumn<int>("shownCount");

    const TCaseMode ascii = TCaseMode::AsciiFold;
    const TCaseMode unicode = TCaseMode::UnicodeFold;
    const TCaseMode exact = TCaseMode::MatchCase;
    const QString a = outlineA;
    QTest::newRow("A, RED, ascii") << ascii << a << "RED" << "Colors(Red),Fruits(Cherry(Red cherry)),Tools(Shredder)"
                                   << "" << "all" << 3 << 7;
    QTest::newRow("A, RED, unicode") << unicode << a << "RED"
                                     << "Colors(Red),Fruits(Cherry(Red cherry)),Tools(Shredder)" << "" << "all" << 3 << 7;
    QTest::newRow("A, RED, match case") << exact << a << "RED" << "" << "" << "empty" << 0 << 0;
    QTest::newRow("A, Red, match case") << exact << a << "Red" << "Colors(Red),Fruits(Cherry(Red cherry))" << ""
                                        << "all" << 2 << 5;
    QTest::newRow("A, parent text only, unicode") << unicode << a << "TOOL" << "" << "" << "empty" << 0 << 0;
    QTest::newRow("A, no filter, match case") << exact << a << "" << treeA << "" << "none" << 0 << 12;

    const QString pastry = Q(u"0:Pastry;1:\u00C9clair;1:Tart");
    QTest::newRow("Éclair by éclair, ascii") << ascii << pastry << Q(u"\u00E9clair") << "" << "" << "empty" << 0 << 0;
    QTest::newRow("Éclair by éclair, unicode") << unicode << pastry << Q(u"\u00E9clair") << Q(u"Pastry(\u00C9clair)")
                                              << "" << "all" << 1 << 2;
    QTest::newRow("Éclair by ÉCLAIR, match case") << exact << pastry << Q(u"\u00C9CLAIR") << "" << "" << "empty" << 0 << 0;

    const QString russian = Q(u"0:Города;1:Москва;1:Санкт-Петербург;0:Реки;1:ВОЛГА;1:москва-река");
    QTest::newRow("Russian, unicode") << unicode << russian << Q(u"МОСКВА")
                                      << Q(u"Города(Москва),Реки(москва-река)") << "" << "all" << 2 << 4;
    QTest::newRow("Russian, ascii") << ascii << russian << Q(u"МОСКВА") << "" << "" << "empty" << 0 << 0;
    QTest::newRow("Russian, match case") << exact << russian << Q(u"москва") << Q(u"Реки(москва-река)") << ""
                                         << "all" << 1 << 2;

    const QString greek = Q(u"0:Λέξεις;1:ΟΔΟΣ;1:οδός;1:Σοφία");
    QTest::newRow("Greek sigmas, unicode") << unicode << greek << Q(u"ς") << Q(u"Λέξεις(ΟΔΟΣ,οδός,Σοφία)") << ""
                                           << "all" << 3 << 4;
    QTest::newRow("Greek sigmas, match case") << exact << greek << Q(u"ς") << Q(u"Λέξεις(οδός)") << "" << "all" << 1 << 2;

    const QString turkish = Q(u"0:Şehirler;1:İstanbul;1:IZMIR;1:ılgaz");
    QTest::newRow("Turkish i, unicode") << unicode << turkish << "i" << Q(u"Şehirler(IZMIR)") << "" << "all" << 1 << 2;
    QTest::newRow("Turkish İ, unicode") << unicode << turkish << Q(u"İ") << Q(u"Şehirler(İstanbul)") << "" << "all"
                                        << 1 << 2;
    QTest::newRow("Turkish ı, ascii") << ascii << turkish << Q(u"ı") << Q(u"Şehirler(ılgaz)") << "" << "all" << 1 << 2;

    const QString deseret = Q(u"0:Pairs;1:\U00010400 upper;1:\U00010428 lower");
    QTest::newRow("Deseret pair not folded, unicode") << unicode << deseret << Q(u"\U00010400")
                                                      << Q(u"Pairs(\U00010400 upper)") << "" << "all" << 1 << 2;
    QTest::newRow("Deseret pair's half, unicode") << unicode << deseret << Q(u"\xD801") << Q(u"Pairs(\U00010400 upper,\U00010428 lower)")
                                                  << "" << "all" << 2 << 3;

    // The level error and its partial tree, whatever the mode.
    const QString deep = Q(u"0:Root;2:Tiefe Straße;0:Other");
    const QString deepError = Q(u"ETreeViewError: Invalid level (2) for item \"Tiefe Straße\"");
    for (const TCaseMode mode : allModes) {
        const QByteArray name = zelm::CaseModeName(mode);
        QTest::newRow("level jump, no filter, " + name) << mode << deep << "" << "Root" << deepError << "none" << 0 << 1;
        QTest::newRow("level jump, matching, " + name) << mode << deep << Q(u"Straße") << "Root" << deepError << "all"
                                                       << 0 << 1;
        QTest::newRow("level jump, no match, " + name) << mode << deep << "xyz" << "Root" << "" << "all" << 0 << 1;
        QTest::newRow("level jump after matches, " + name)
            << mode << Q(u"0:r;1:Ärger x;1:b;3:c x") << "x" << Q(u"r(Ärger x,b)")
            << "ETreeViewError: Invalid level (3) for item \"c x\"" << "all" << 1 << 3;
        // A line kept because the next one jumps deeper, left without
        // children: a match when its own text holds the filter.
        QTest::newRow("kept before a jump, its text matching, " + name)
            << mode << Q(u"0:r;1:b x;3:c x") << "x" << "b x" << "ETreeViewError: Invalid level (3) for item \"c x\""
            << "all" << 1 << 1;
        QTest::newRow("kept before a jump, its children gone, " + name)
            << mode << Q(u"0:P;1:J e;3:Z;1:W e") << "e" << "P(J e,W e)" << "" << "all" << 2 << 3;
        QTest::newRow("kept before a jump, its text not matching, " + name)
            << mode << Q(u"0:P;1:J;3:Z;1:W e") << "e" << "P(J,W e)" << "" << "all" << 1 << 3;
    }
    QTest::newRow("level jump, folded match, unicode") << unicode << deep << Q(u"STRASSE") << "Root" << "" << "all" << 0 << 1;
    QTest::newRow("level jump, matching in unicode only") << unicode << deep << Q(u"TIEFE STRAẞE") << "Root" << deepError
                                                          << "all" << 0 << 1;
    QTest::newRow("level jump, not matching in ascii") << ascii << deep << Q(u"TIEFE STRAẞE") << "Root" << "" << "all"
                                                       << 0 << 1;
}

// The rebuild's rules in each mode: what matches, the leaves with their
// ancestors, the level error with its partial tree, the search mode, the
// expansion and the counts.
void TestCaseModes::rebuildRules()
{
    QFETCH(TCaseMode, mode);
    QFETCH(QString, outline);
    QFETCH(QString, filter);
    QFETCH(QString, tree);
    QFETCH(QString, error);
    QFETCH(QString, expanded);
    QFETCH(int, matchCount);
    QFETCH(int, shownCount);

    const zelm::OutlineLines lines = ParseOutline(outline);
    zelm::OutlineTree built;
    bool searchMode = filter.isEmpty(); // the wrong value, to see it set
    zelm::RebuildCounts counts{99, 99};
    const QString outcome = Outcome([&] { zelm::BuildTree(built, lines, U(filter), searchMode, mode, counts); });
    QCOMPARE(outcome, error.isEmpty() ? QStringLiteral("ok") : error);
    QCOMPARE(RenderTree(built), tree);
    QCOMPARE(searchMode, !filter.isEmpty());
    QCOMPARE(ExpandedState(built), expanded);
    QCOMPARE(counts.MatchCount, std::size_t(matchCount));
    QCOMPARE(counts.ShownCount, std::size_t(shownCount));
    QCOMPARE(counts.ShownCount, built.NodeCount());
    QCOMPARE(built.UpdateCount(), 0);
}

void TestCaseModes::everyPathMatchesTheReference_data()
{
    QTest::addColumn<TCaseMode>("mode");
    QTest::addColumn<int>("shape");
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("chunkItems");
    QTest::addColumn<int>("workers");
    // Chunks of the normal size, of a few lines (borders everywhere), and
    // of 64 lines on one thread.
    const std::pair<int, int> chunkings[] = {{0, 4}, {3, 4}, {64, 1}};
    for (const TCaseMode mode : allModes) {
        for (const int shape : {0, 1, 2}) {
            for (const unsigned seed : {1u, 2u}) {
                for (const auto& [chunk, workers] : chunkings)
                    QTest::addRow("%s, shape %d, seed %u, chunk %d, %d workers", zelm::CaseModeName(mode), shape,
                                  seed, chunk, workers)
                        << mode << shape << seed << chunk << workers;
            }
        }
    }
}

// On generated non-English outlines, well formed or with level jumps, the
// fastest rebuild, the exact prune, the prune from the matches, a rebuild from
// the filter's cached matches and a tree filled node by node give what
// the plain reference gives: the same nodes, error, partial tree, expansion
// and counts, wherever the chunk borders fall.
void TestCaseModes::everyPathMatchesTheReference()
{
    QFETCH(TCaseMode, mode);
    QFETCH(int, shape);
    QFETCH(unsigned, seed);
    QFETCH(int, chunkItems);
    QFETCH(int, workers);

    const std::vector<std::u16string> source = generatedOutline(static_cast<Shape>(shape), seed, 500);
    const zelm::parallel::WorkerLimit limit(static_cast<std::size_t>(workers));
    zelm::parallel::ForceChunkItems(static_cast<std::size_t>(chunkItems));
    const zelm::OutlineLines lines = zelm::OutlineLines::FromText(joined(source));
    QCOMPARE(lines.WellFormed(), static_cast<Shape>(shape) == Shape::WellFormed);

    std::vector<std::u16string> folded;
    for (const std::u16string& line : source)
        folded.push_back(referenceFold(levelAndText(line).second, mode));

    std::vector<std::u16string> filters = filtersFor(seed);
    filters.emplace_back();
    std::size_t matchedSomething = 0;
    for (const std::u16string& filter : filters) {
        const QString expected = referenceRebuild(source, folded, filter, mode).Text();
        zelm::OutlineTree fast;
        zelm::OutlineTree exact;
        NodeByNodeTree byNode;
        zelm::OutlineTree fromMatches;
        zelm::OutlineTree again;
        const QString results[] = {
            rebuilt(fast, lines, filter, mode, zelm::PrunePath::Fastest).Text(),
            rebuilt(exact, lines, filter, mode, zelm::PrunePath::Exact).Text(),
            rebuilt(byNode, lines, filter, mode, zelm::PrunePath::Fastest).Text(),
            rebuilt(fromMatches, lines, filter, mode, zelm::PrunePath::FromMatches).Text(),
            rebuilt(again, lines, filter, mode, zelm::PrunePath::Fastest).Text(), // the filter's cached bits
        };
        for (const QString& result : results) {
            if (result != expected)
                qWarning("filter \"%s\"", qPrintable(Q(filter)));
            QCOMPARE(result, expected);
        }
        matchedSomething += fast.NodeCount() != 0;
    }
    QVERIFY(matchedSomething > filters.size() / 2);
}

// MatchCase's case sets are made by the first filter that asks for them,
// cost 4 bytes a line from then on, and go with an edit: a line edited to
// hold a capital is found by it, a line that lost its capital is not.
void TestCaseModes::caseSetsFollowTheLines()
{
    zelm::OutlineLines lines = ParseOutline(u"0:Root;1:engine;1:Engine;1:ENGINE;1:motor"_s);
    const std::size_t before = lines.MemoryUsage();
    zelm::OutlineTree tree;
    bool searchMode = false;
    zelm::RebuildCounts counts;
    const auto rebuilt = [&](std::u16string filter, TCaseMode mode) {
        zelm::BuildTree(tree, lines, std::move(filter), searchMode, mode, counts);
        return PreOrder(tree).join(u';') + u'|' + QString::number(counts.MatchCount);
    };
    QCOMPARE(rebuilt(u"E", TCaseMode::AsciiFold), u"0:Root;1:engine;1:Engine;1:ENGINE|3"_s);
    QCOMPARE(rebuilt(u"en", TCaseMode::MatchCase), u"0:Root;1:engine|1"_s); // small letters alone: none asked for
    zelm::NarrowingCacheLease::Drop(lines); // the filters' bits, not the case sets
    QCOMPARE(lines.MemoryUsage(), before);
    QCOMPARE(rebuilt(u"E", TCaseMode::MatchCase), u"0:Root;1:Engine;1:ENGINE|2"_s);
    zelm::NarrowingCacheLease::Drop(lines);
    QCOMPARE(lines.MemoryUsage() - before, lines.Count() * sizeof(std::uint32_t));
    QCOMPARE(rebuilt(u"e", TCaseMode::MatchCase), u"0:Root;1:engine;1:Engine|2"_s);
    zelm::NarrowingCacheLease::Drop(lines); // one small letter added its own sets
    QCOMPARE(lines.MemoryUsage() - before, 2 * lines.Count() * sizeof(std::uint32_t));
    QCOMPARE(rebuilt(u"NE", TCaseMode::MatchCase), u"0:Root;1:ENGINE|1"_s);

    lines.SetItemText(4, u"Motor");
    lines.SetItemText(3, u"engine");
    QCOMPARE(rebuilt(u"M", TCaseMode::MatchCase), u"0:Root;1:Motor|1"_s);
    QCOMPARE(rebuilt(u"E", TCaseMode::MatchCase), u"0:Root;1:Engine|1"_s);
    QCOMPARE(rebuilt(u"e", TCaseMode::MatchCase), u"0:Root;1:engine;1:Engine;1:engine|3"_s);
    lines.SetItemText(2, u"ENGINE");
    QCOMPARE(rebuilt(u"e", TCaseMode::MatchCase), u"0:Root;1:engine;1:engine|2"_s);
}

QTEST_APPLESS_MAIN(TestCaseModes)
#include "tst_casemodes.moc"
