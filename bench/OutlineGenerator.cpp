/*
 * Builds synthetic outlines as UTF-16 little-endian bytes in three kinds: notes, file-system trees
 * and Python source. Each generator first draws the levels of all its lines, then writes the text
 * line by line, comparing a line's level with the next one to tell a parent from a leaf. One
 * Random runs through both passes, so a draw added, removed or moved changes everything generated
 * after it. CachedOutlineFile runs a generator only when its file is not on disk yet and keeps the
 * result for the rest of the process. TempFolder and ReadFileBytes are separate file helpers that
 * report failure by throwing.
 */
#include "OutlineGenerator.h"

#include <fstream>
#include <utility>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace quorvel::bench {

namespace {

// Everyday words of notes, plans and documents. Most contain an "e" (that is
// what makes FilterAlmostAll match well over 90 % of the leaves), none
// contains "quorvelite" or "zqxj", and a few carry non-ASCII letters.
constexpr std::u16string_view words[] = {
    u"the", u"agenda", u"meeting", u"review", u"release", u"feature", u"request", u"result",
    u"project", u"team", u"event", u"report", u"element", u"message", u"service", u"server",
    u"client", u"update", u"version", u"level", u"header", u"section", u"chapter", u"letter",
    u"reference", u"example", u"exercise", u"question", u"answer", u"decision", u"deadline", u"schedule",
    u"estimate", u"expense", u"revenue", u"budget", u"invoice", u"customer", u"supplier", u"vendor",
    u"partner", u"member", u"manager", u"developer", u"engineer", u"designer", u"tester", u"reader",
    u"writer", u"editor", u"teacher", u"student", u"lecture", u"seminar", u"course", u"lesson",
    u"theme", u"idea", u"note", u"notes", u"entry", u"record", u"recipe", u"kitchen",
    u"garden", u"flower", u"tree", u"forest", u"river", u"water", u"weather", u"winter",
    u"summer", u"september", u"december", u"november", u"october", u"february", u"monday", u"tuesday",
    u"wednesday", u"friday", u"weekend", u"evening", u"morning", u"yesterday", u"tomorrow", u"week",
    u"year", u"time", u"date", u"place", u"office", u"house", u"home", u"street",
    u"centre", u"market", u"museum", u"theatre", u"movie", u"scene", u"actor", u"director",
    u"producer", u"camera", u"picture", u"image", u"frame", u"screen", u"window", u"desktop",
    u"keyboard", u"printer", u"paper", u"pencil", u"eraser", u"folder", u"file", u"archive",
    u"backup", u"storage", u"memory", u"processor", u"computer", u"network", u"internet", u"website",
    u"browser", u"engine", u"search", u"filter", u"select", u"delete", u"remove", u"insert",
    u"create", u"change", u"replace", u"restore", u"prepare", u"measure", u"compare", u"evaluate",
    u"describe", u"explain", u"execute", u"deliver", u"receive", u"collect", u"connect", u"protect",
    u"detect", u"expect", u"perfect", u"simple", u"complex", u"general", u"essential", u"several",
    u"recent", u"early", u"later", u"never", u"every", u"other", u"better", u"faster",
    u"greater", u"deeper", u"cheaper", u"clever", u"green", u"yellow", u"red", u"blue",
    u"purple", u"orange", u"silver", u"steel", u"metal", u"stone", u"bread", u"cheese",
    u"coffee", u"tea", u"beer", u"wine", u"dinner", u"breakfast", u"vegetable", u"apple",
    u"cherry", u"lemon", u"pepper", u"berry", u"sweet", u"fresh", u"clean", u"empty",
    u"open", u"closed", u"ready", u"pending", u"started", u"finished", u"blocked", u"accepted",
    u"rejected", u"approved", u"deferred", u"urgent", u"minor", u"severe", u"issue", u"defect",
    u"problem", u"solution", u"response", u"feedback", u"interview", u"survey", u"sample", u"experiment",
    u"theory", u"method", u"model", u"system", u"process", u"pipeline", u"library", u"package",
    u"module", u"interface", u"database", u"table", u"column", u"index", u"query", u"cache",
    u"queue", u"thread", u"timer", u"sensor", u"device", u"battery", u"cable", u"adapter",
    u"vehicle", u"motor", u"wheel", u"bicycle", u"travel", u"journey", u"ticket", u"hotel",
    u"airport", u"passenger", u"luggage", u"country", u"capital", u"village", u"people", u"person",
    u"family", u"mother", u"father", u"brother", u"sister", u"children", u"friend", u"neighbour",
    u"health", u"fitness", u"medicine", u"doctor", u"patient", u"nurse", u"dentist", u"energy",
    u"electric", u"heater", u"freezer", u"oven", u"kettle", u"plate", u"spoon", u"knife",
    u"chair", u"desk", u"shelf", u"cupboard", u"bedroom", u"hallway", u"bathroom", u"gate",
    u"fence", u"roof", u"tile", u"brick", u"cement", u"timber", u"carpet", u"curtain",
    u"music", u"song", u"guitar", u"piano", u"drum", u"concert", u"stage", u"festival",
    u"sport", u"football", u"tennis", u"runner", u"league", u"score", u"winner", u"player",
    u"history", u"science", u"language", u"grammar", u"sentence", u"story", u"poem", u"novel",
    u"café", u"naïve", u"résumé", u"façade", u"über", u"déjà", u"fiancée", u"entrée",
};

/// The random source with the few distributions the generator needs, computed
/// here so the output does not depend on the standard library's <random>
/// distribution algorithms (only mt19937's sequence, which the standard fixes).
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}

    /// A value in [0, n), n > 0 (multiply-shift; the tiny bias is irrelevant).
    std::uint32_t Below(std::uint32_t n)
    {
        // Scales a 32-bit draw to the range: with n = 100 a draw of 2^31 gives 50, and the largest
        // draw gives 99. The product needs 64 bits, as 32 would drop the very half that is kept.
        // Each call takes exactly one step of the engine.
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(engine_()) * n) >> 32);
    }
    /// A value in [low, high].
    std::uint32_t Between(std::uint32_t low, std::uint32_t high) { return low + Below(high - low + 1); }
    /// True with probability numerator / denominator.
    bool Chance(std::uint32_t numerator, std::uint32_t denominator) { return Below(denominator) < numerator; }

private:
    // Advanced only through Below, so the sequence of draws follows from the seed and the order of
    // calls alone.
    std::mt19937 engine_;
};

/// Appends the levels of one top-level subtree, in pre-order. Returns false as
/// soon as out would exceed limit entries (out is then left oversized).
bool appendSubtree(Random& random, std::size_t level, std::vector<std::uint8_t>& out, std::size_t limit)
{
    // The level goes in before the check, so a draw that fails ends with limit + 1 entries: with
    // room for 5 it stops at the sixth.
    out.push_back(static_cast<std::uint8_t>(level));
    if (out.size() > limit)
        return false;
    // Top-level items are always headings; below that about one node in seven
    // is a parent, which with 2..20 children gives ~9 leaves per parent and
    // subtrees that now and then reach the deepest level.
    const bool parent = level == 0 || (level < MaxLevel && random.Chance(1, 7));
    if (!parent)
        return true;
    // The children follow their parent directly, each one level deeper, so a level never rises by
    // more than one from a line to the next. The recursion ends at MaxLevel, where no item can be
    // a parent.
    const std::uint32_t children = random.Between(2, 20);
    for (std::uint32_t i = 0; i < children; ++i) {
        // One failure ends the whole subtree: every caller up to the top returns at once, without
        // drawing further children.
        if (!appendSubtree(random, level + 1, out, limit))
            return false;
    }
    return true;
}

/// The levels of exactly count lines forming a well-formed outline.
std::vector<std::uint8_t> generateLevels(Random& random, std::size_t count)
{
    std::vector<std::uint8_t> levels;
    levels.reserve(count);
    std::vector<std::uint8_t> subtree;
    // Each round adds at least one line and at most the room left, so the loop ends with exactly
    // count levels; a count of 0 gives an empty list.
    while (levels.size() < count) {
        const std::size_t room = count - levels.size();
        bool fitted = false;
        // Near the end a drawn subtree may not fit; a few more draws usually
        // give one that does, and a lone top-level line always fits.
        for (int attempt = 0; attempt < 16 && !fitted; ++attempt) {
            // A failed attempt leaves its oversized levels behind, so each attempt starts from an
            // empty buffer. Its draws are not taken back: the next attempt goes on from where the
            // engine stands.
            subtree.clear();
            fitted = appendSubtree(random, 0, subtree, room);
        }
        if (!fitted) {
            // A drawn top-level item has at least two children, so it needs three lines. With room
            // for one or two, all 16 attempts fail and this single line at level 0 fills the gap;
            // assign also discards the oversized last attempt.
            subtree.assign(1, 0);
        }
        levels.insert(levels.end(), subtree.begin(), subtree.end());
    }
    return levels;
}

// Writes the low byte first, whatever the machine's own byte order: u'A' (0x0041) becomes 41 00.
// This must agree with the FF FE mark the generators put at the start.
void appendUnit(std::string& bytes, char16_t unit)
{
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
}

// Only a first letter from a to z is raised, by 0x20: "tree" becomes "Tree", while "über" stays as
// it is.
void appendWord(std::string& bytes, std::u16string_view word, bool capitalised)
{
    for (std::size_t i = 0; i < word.size(); ++i) {
        char16_t c = word[i];
        if (i == 0 && capitalised && c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 0x20);
        appendUnit(bytes, c);
    }
}

} // namespace

// The text pass draws in a fixed order for each line: word count, marker, then capital and word
// for each word.
std::string GenerateOutlineBytes(std::size_t lines, std::uint32_t seed)
{
    Random random(seed);
    const std::vector<std::uint8_t> levels = generateLevels(random, lines);

    std::string bytes;
    // An estimate of 28 units a line that saves reallocations; a longer text still grows the
    // string.
    bytes.reserve(2 + lines * 56);
    // The byte-order mark FF FE, which tells a reader that the low byte of each unit comes first.
    bytes.push_back(static_cast<char>(0xFF));
    bytes.push_back(static_cast<char>(0xFE));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::size_t level = levels[i];
        // For the levels 0, 1, 1, 0 the first line is a parent and the other three are leaves.
        // Testing for the last line first also keeps the index within the list.
        const bool leaf = i + 1 == levels.size() || levels[i + 1] <= level;
        for (std::size_t t = 0; t < level; ++t)
            appendUnit(bytes, u'\t');

        // 1 to 4 words, two and three the most common.
        const std::uint32_t roll = random.Below(100);
        // Of 100 rolls, 15 give one word, 35 two, 30 three and 20 four: a roll of 49 still gives
        // two words, 50 gives three.
        const std::uint32_t wordCount = roll < 15 ? 1 : roll < 50 ? 2 : roll < 80 ? 3 : 4;
        // A position equal to wordCount means no marker, as w never gets that far. Parents never
        // carry the marker and do not even draw for it, so it lands in about one leaf in a
        // hundred.
        const std::uint32_t markerAt = leaf && random.Chance(1, 100) ? random.Below(wordCount) : wordCount;
        for (std::uint32_t w = 0; w < wordCount; ++w) {
            if (w > 0)
                appendUnit(bytes, u' ');
            // Drawn before the word is chosen, so the marker word too is capitalised now and then:
            // two times in five as the first word, one in twenty later on.
            const bool capitalised = w == 0 ? random.Chance(2, 5) : random.Chance(1, 20);
            const std::u16string_view word =
                w == markerAt ? MarkerWord : words[random.Below(static_cast<std::uint32_t>(std::size(words)))];
            appendWord(bytes, word, capitalised);
        }
        appendUnit(bytes, u'\r');
        appendUnit(bytes, u'\n');
    }
    return bytes;
}

// Tries up to 100 random names. When all of them fail, the constructor throws and the destructor
// does not run, so there is nothing to clean up.
TempFolder::TempFolder()
{
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / ("quorvel-bench-" + std::to_string(entropy()));
        std::error_code error;
        // The result is false both on an error and when the folder already exists. Only a folder
        // made by this very call is taken, which matters because the destructor deletes it with
        // everything in it.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder under " + base.string());
}

TempFolder::~TempFolder()
{
    // The overload with an error code reports a failed removal here instead of throwing; an
    // exception leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Replaces a file of the same name. The binary mode keeps the bytes as given, as a text mode may
// rewrite line ends on some platforms.
std::filesystem::path TempFolder::WriteFile(std::string_view name, std::string_view bytes) const
{
    std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream buffers its output, so a full disk may show only when the rest is flushed.
    // Closing before the test below lets that failure count too.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

namespace {

// Parts of the names found in a Debian system's folders.
constexpr std::u16string_view folderNames[] = {
    u"usr", u"lib", u"share", u"include", u"bin", u"sbin", u"etc", u"var", u"opt", u"local", u"src",
    u"doc", u"man", u"man1", u"man3", u"man5", u"locale", u"LC_MESSAGES", u"x86_64-linux-gnu", u"cmake",
    u"pkgconfig", u"python3", u"dist-packages", u"site-packages", u"perl5", u"qt6", u"plugins", u"platforms",
    u"imageformats", u"icons", u"hicolor", u"48x48", u"scalable", u"apps", u"mime", u"packages", u"fonts",
    u"truetype", u"dejavu", u"systemd", u"system", u"modules", u"kernel", u"drivers", u"firmware", u"cache",
    u"apt", u"archives", u"log", u"journal", u"backgrounds", u"themes", u"Adwaita", u"gtk-3.0", u"vim", u"vim90",
    u"syntax", u"ftplugin", u"autoload", u"__pycache__", u"tests", u"examples", u"debian", u"patches",
};
constexpr std::u16string_view stems[] = {
    u"lib", u"libqt6", u"libgl", u"libssl", u"libcrypto", u"libz", u"libpng", u"libjpeg", u"libx11", u"libxcb",
    u"libgtk", u"libglib", u"libdbus", u"libsystemd", u"libstdc++", u"libgcc", u"libtbb", u"libbenchmark",
    u"python", u"perl", u"core", u"gui", u"widgets", u"network", u"test", u"sql", u"xml", u"dbus", u"opengl",
    u"concurrent", u"print", u"support", u"config", u"version", u"targets", u"release", u"changelog",
    u"copyright", u"README", u"index", u"module", u"package", u"main", u"utils", u"common", u"error", u"font",
    u"image", u"icon", u"theme", u"locale", u"messages", u"keyboard", u"input", u"output", u"device", u"driver",
};
constexpr std::u16string_view suffixes[] = {
    u".so", u".so.6", u".so.6.4.2", u".so.3", u".a", u".h", u".hpp", u".cmake", u".pc", u".py", u".pyc",
    u".pm", u".gz", u".Debian.gz", u".txt", u".md", u".html", u".png", u".svg", u".ttf", u".mo", u".conf",
    u".service", u".json", u".xml", u".ko", u".vim", u"",
};
constexpr std::u16string_view joiners[] = {u"", u"-", u"_", u"."};

void appendText(std::string& bytes, std::u16string_view text)
{
    for (const char16_t c : text)
        appendUnit(bytes, c);
}

/// One file or folder label: one to three stems, joined, with a number now
/// and then, and a suffix for a file or a folder name.
void appendLabel(Random& random, std::string& bytes, bool folder)
{
    // Half of the folders take a ready name; the other half are put together from stems as files
    // are, but without a suffix.
    if (folder && random.Chance(1, 2)) {
        appendText(bytes, folderNames[random.Below(static_cast<std::uint32_t>(std::size(folderNames)))]);
    } else {
        // For instance two parts "libqt6" and "gui" with the joiner "-" give "libqt6-gui"; the
        // number may add "-3.1" and the suffix ".so.6", for "libqt6-gui-3.1.so.6".
        const std::uint32_t parts = random.Between(1, 3);
        for (std::uint32_t p = 0; p < parts; ++p) {
            if (p > 0)
                appendText(bytes, joiners[random.Below(static_cast<std::uint32_t>(std::size(joiners)))]);
            appendText(bytes, stems[random.Below(static_cast<std::uint32_t>(std::size(stems)))]);
        }
        if (random.Chance(1, 4)) {
            appendUnit(bytes, u'-');
            // Each part of the number is a single digit, as adding 0 to 9 to u'0' cannot leave the
            // digits.
            appendUnit(bytes, static_cast<char16_t>(u'0' + random.Below(10)));
            appendUnit(bytes, u'.');
            appendUnit(bytes, static_cast<char16_t>(u'0' + random.Below(10)));
        }
        if (!folder)
            appendText(bytes, suffixes[random.Below(static_cast<std::uint32_t>(std::size(suffixes)))]);
    }
    if (folder)
        appendUnit(bytes, u'/');
}

/// The levels of a file-system tree: folders hold 1 to 400 entries (most
/// few, some very many), about one entry in six is a folder, down to level 15.
bool appendFolder(Random& random, std::size_t level, std::vector<std::uint8_t>& out, std::size_t limit)
{
    out.push_back(static_cast<std::uint8_t>(level));
    if (out.size() > limit)
        return false;
    const std::uint32_t roll = random.Below(100);
    // The three bands average about 38 entries a folder, and some 23 of these come from the rare
    // widest band, so a few huge folders hold much of the tree.
    const std::uint32_t entries = roll < 60 ? random.Between(1, 12) : roll < 90 ? random.Between(13, 60)
                                                                                : random.Between(61, 400);
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Entries of folders at levels 0 to 2 are folders one time in three, deeper ones one time
        // in seven. A folder can stand at level 14 at most, so its files reach level 15; there the
        // level test fails first and nothing is drawn.
        const bool folder = level + 1 < 15 && random.Chance(1, level < 3 ? 3 : 7);
        if (folder) {
            if (!appendFolder(random, level + 1, out, limit))
                return false;
        } else {
            out.push_back(static_cast<std::uint8_t>(level + 1));
            if (out.size() > limit)
                return false;
        }
    }
    return true;
}

// The name is fixed, unlike TempFolder's, so that later runs find the files of earlier ones. A
// folder that already exists is no error.
std::filesystem::path cacheFolder()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quorvel-bench-cache";
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

// Writes one label per line. What is a folder is worked out again from the levels, as the first
// pass keeps nothing but these.
std::string GenerateFileSystemBytes(std::size_t lines, std::uint32_t seed)
{
    Random random(seed);
    std::vector<std::uint8_t> levels;
    levels.reserve(lines);
    std::vector<std::uint8_t> subtree;
    while (levels.size() < lines) {
        subtree.clear();
        // A subtree that does not fit is cut rather than drawn again. It holds exactly one entry
        // too many then, so the resize drops the last one and the loop is done.
        if (!appendFolder(random, 0, subtree, lines - levels.size()))
            subtree.resize(lines - levels.size()); // cut at the end: a prefix stays well formed
        levels.insert(levels.end(), subtree.begin(), subtree.end());
    }
    std::string bytes;
    bytes.reserve(2 + lines * 50);
    bytes.push_back(static_cast<char>(0xFF));
    bytes.push_back(static_cast<char>(0xFE));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::size_t level = levels[i];
        // A folder whose entries were all cut off at the end counts as a file here, except at
        // level 0, where the label is always a folder's.
        const bool folder = i + 1 < levels.size() && levels[i + 1] > level;
        for (std::size_t t = 0; t < level; ++t)
            appendUnit(bytes, u'\t');
        appendLabel(random, bytes, folder || level == 0);
        appendUnit(bytes, u'\r');
        appendUnit(bytes, u'\n');
    }
    return bytes;
}

namespace {

// The pieces of Python code lines: names of the standard library's and of
// typical packages' functions and variables, keywords, and a few literals.
constexpr std::u16string_view pyNames[] = {
    u"self", u"cls", u"name", u"value", u"path", u"data", u"result", u"config", u"parser", u"token",
    u"node", u"item", u"index", u"count", u"buffer", u"stream", u"args", u"kwargs", u"options", u"request",
    u"response", u"handler", u"logger", u"warnings", u"os", u"sys", u"re", u"json", u"typing", u"collections",
    u"functools", u"itertools", u"subprocess", u"socket", u"threading", u"encoding", u"decode", u"encode",
    u"get", u"set", u"update", u"append", u"extend", u"join", u"split", u"strip", u"format", u"replace",
    u"startswith", u"endswith", u"isinstance", u"len", u"range", u"list", u"dict", u"tuple", u"str", u"int",
    u"bytes", u"open", u"read", u"write", u"close", u"walk", u"wait", u"warn", u"wrapper",
    u"callback", u"context", u"manager", u"session", u"cursor", u"connection", u"timeout", u"retry",
    u"message", u"error", u"exception", u"filename", u"lineno", u"module", u"package", u"version",
    u"_cache", u"_lock", u"_state", u"__init__", u"__name__", u"__dict__", u"__class__", u"__all__",
    u"key", u"keys", u"values", u"items", u"pop", u"default", u"field", u"schema", u"header", u"body",
};
constexpr std::u16string_view pyOperators[] = {u" = ", u" == ", u" != ", u" + ", u" - ", u" * ", u" in ", u" is not ",
                                               u" and ", u" or ", u", ", u"."};
// A trailing space marks an opener that takes an expression; "try" and "else" have none and are
// followed by the colon alone.
constexpr std::u16string_view pyOpeners[] = {u"if ", u"elif ", u"for ", u"while ", u"with ", u"try", u"else",
                                             u"except ", u"def ", u"class "};
constexpr std::u16string_view pyLiterals[] = {u"None", u"True", u"False", u"0", u"1", u"-1", u"''", u"\"utf-8\"",
                                              u"b''", u"[]", u"{}", u"()", u"\"%s: %r\"", u"'\\n'"};
constexpr std::u16string_view pyFolders[] = {u"usr/lib/python3/dist-packages/", u"usr/lib/python3.11/",
                                             u"usr/lib/python3.11/email/", u"usr/lib/python3.11/asyncio/",
                                             u"usr/lib/python3/dist-packages/debian/", u"usr/share/gdb/python/"};

// The deepest level of a source line. Lines down to level 11 may open a block, whose lines then
// stand at level 12.
constexpr std::size_t pyMaxLevel = 12;
// The length in units of the longest data literal, without its indentation. Literals of random
// length stay below it.
constexpr std::size_t pyLongest = 72'575;

/// A rare name, in about one line in 250,000: a word typed letter by letter
/// narrows from about a third of the lines ("w") to a handful.
constexpr std::u16string_view pyRareName = u"walrus";

/// One expression of a few names, attributes, calls and literals.
void appendExpression(Random& random, std::string& bytes, std::size_t target)
{
    // The target counts units while the string counts bytes, hence the division by two below. It
    // is a minimum: the last round may pass it, and a closing name is still added.
    const std::size_t start = bytes.size();
    if (random.Chance(1, 250'000))
        appendText(bytes, pyRareName);
    while ((bytes.size() - start) / 2 < target) {
        if (random.Chance(1, 5))
            appendText(bytes, pyLiterals[random.Below(static_cast<std::uint32_t>(std::size(pyLiterals)))]);
        else
            appendText(bytes, pyNames[random.Below(static_cast<std::uint32_t>(std::size(pyNames)))]);
        if (random.Chance(1, 4)) {
            appendUnit(bytes, u'(');
            appendText(bytes, pyNames[random.Below(static_cast<std::uint32_t>(std::size(pyNames)))]);
            appendUnit(bytes, u')');
        }
        // Each round ends with an operator, which the name after the loop completes. With a target
        // of 4, "path = " is already 7 units long, so the loop stops and "data" makes it "path =
        // data".
        appendText(bytes, pyOperators[random.Below(static_cast<std::uint32_t>(std::size(pyOperators)))]);
    }
    appendText(bytes, pyNames[random.Below(static_cast<std::uint32_t>(std::size(pyNames)))]);
}

/// A data literal of `length` units: a name, " = b'", base64-like text, "'".
void appendDataLiteral(Random& random, std::string& bytes, std::size_t length)
{
    static constexpr std::u16string_view alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::u16string_view head = u"_DATA = b'";
    appendText(bytes, head);
    // The count starts after the head and one place for the closing quote, so the whole comes to
    // length units: for 20 these are 10 of head, 9 of data and the quote. A length below 11 still
    // gives 11 units.
    for (std::size_t i = head.size() + 1; i < length; ++i)
        appendUnit(bytes, alphabet[random.Below(static_cast<std::uint32_t>(alphabet.size()))]);
    appendUnit(bytes, u'\'');
}

/// The levels of one source file's lines (the path at level 0), and which of
/// them open a block: a file holds 10 to 150 statements, a class or a
/// function 2 to 30, a deeper block 1 to 10, and the deeper a statement
/// the less often it opens a block of its own.
void appendBlock(Random& random, std::size_t level, std::vector<std::uint8_t>& out, std::size_t limit)
{
    const std::uint32_t statements = level == 0 ? random.Between(10, 150)
        : level == 1                            ? random.Between(2, 30)
                                                : random.Between(1, 10);
    // One statement in 4 opens a block at level 0, in 3 at level 1, in 8 at level 2 and in 10 at
    // level 3. From level 2 on a block averages 5.5 statements and so less than one block of its
    // own, which lets the nesting die out.
    const std::uint32_t oneIn = level == 0 ? 4 : level == 1 ? 3 : 4 + 2 * static_cast<std::uint32_t>(level);
    for (std::uint32_t i = 0; i < statements && out.size() < limit; ++i) {
        // The loop tests the limit before each line is added, so the list never grows past it,
        // unlike in the two other level generators.
        out.push_back(static_cast<std::uint8_t>(level + 1));
        const bool opens = level + 1 < pyMaxLevel && random.Chance(1, oneIn);
        if (opens && out.size() < limit)
            appendBlock(random, level + 1, out, limit);
    }
}

} // namespace

// Every file is a path line at level 0 followed by its block. The text pass picks a line's form by
// the first case that applies: path, opener, data literal, comment, docstring, then plain
// statement.
std::string GeneratePythonSourceBytes(std::size_t lines, std::uint32_t seed)
{
    Random random(seed);
    std::vector<std::uint8_t> levels;
    levels.reserve(lines);
    while (levels.size() < lines) {
        levels.push_back(0);
        appendBlock(random, 0, levels, lines);
    }
    levels.resize(lines); // a prefix of a well-formed outline stays well formed
    std::string bytes;
    bytes.reserve(2 + lines * 90);
    bytes.push_back(static_cast<char>(0xFF));
    bytes.push_back(static_cast<char>(0xFE));
    // From 40,000 lines on, the middle index is used, 50,000 for 100,000 lines. In a smaller
    // outline the value is lines itself, an index the loop never reaches, so the longest literal
    // is left out.
    const std::size_t longestAt = lines >= 40'000 ? lines / 2 : lines;
    std::size_t fileNumber = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::size_t level = levels[i];
        const bool opens = i + 1 < levels.size() && levels[i + 1] > level;
        for (std::size_t t = 0; t < level; ++t)
            appendUnit(bytes, u'\t');
        if (level == 0) {
            appendText(bytes, pyFolders[random.Below(static_cast<std::uint32_t>(std::size(pyFolders)))]);
            // A path looks like "usr/lib/python3.11/json_7.py". The running number makes each one
            // different even when folder and name repeat.
            appendText(bytes, pyNames[random.Below(static_cast<std::uint32_t>(std::size(pyNames)))]);
            appendUnit(bytes, u'_');
            for (const char digit : std::to_string(fileNumber++))
                appendUnit(bytes, static_cast<char16_t>(digit));
            appendText(bytes, u".py");
        } else if (opens) {
            const std::u16string_view opener = pyOpeners[random.Below(static_cast<std::uint32_t>(std::size(pyOpeners)))];
            appendText(bytes, opener);
            // "def " with the expression "path.open" gives "def path.open(self, *args,
            // **kwargs):", while "else" goes straight to its colon.
            if (opener.back() == u' ') {
                appendExpression(random, bytes, random.Between(4, 60));
                if (opener == u"def ")
                    appendText(bytes, u"(self, *args, **kwargs)");
            }
            appendUnit(bytes, u':');
        } else if (i == longestAt) {
            appendDataLiteral(random, bytes, pyLongest);
        } else if (random.Chance(1, 40'000)) {
            appendDataLiteral(random, bytes, random.Between(4'096, pyLongest - 1));
        } else if (random.Chance(1, 12)) {
            // One in 12 of the lines that get this far. The docstring test after it sees only the
            // remaining eleven twelfths, so its 1 in 20 comes to about 4.6 % of them.
            appendText(bytes, u"# ");
            appendExpression(random, bytes, random.Between(10, 70));
        } else if (random.Chance(1, 20)) {
            appendText(bytes, u"\"\"\"");
            appendExpression(random, bytes, random.Between(10, 70));
            appendText(bytes, u"\"\"\"");
        } else {
            // Rolls 0 to 2 each add a keyword; the other seven in ten leave the bare expression.
            const std::uint32_t roll = random.Below(10);
            if (roll == 0)
                appendText(bytes, u"return ");
            else if (roll == 1)
                appendText(bytes, u"raise ");
            else if (roll == 2)
                appendText(bytes, u"import ");
            appendExpression(random, bytes, random.Between(6, 110));
        }
        appendUnit(bytes, u'\r');
        appendUnit(bytes, u'\n');
    }
    return bytes;
}

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The iterators read the stream's buffer directly and leave its state alone, so what the test
    // below catches is a failed open, which sets the fail bit without the end-of-file bit. The
    // extra parentheses keep the line from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof())
        throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

const OutlineFile& CachedOutlineFile(std::size_t lines, OutlineKind kind)
{
    // Holds the entries until the process ends, so a returned reference stays valid while others
    // are added. The map has no lock: calls must not overlap.
    static std::map<std::pair<std::size_t, OutlineKind>, std::unique_ptr<OutlineFile>> made;
    // The lookup creates an empty slot for a new key. It is filled only at the very end, so after
    // an exception it is still empty and the next call tries again.
    std::unique_ptr<OutlineFile>& slot = made[{lines, kind}];
    if (!slot) {
        auto file = std::make_unique<OutlineFile>();
        const char* const kindName = kind == OutlineKind::Notes ? "notes"
            : kind == OutlineKind::FileSystem                 ? "filesystem"
                                                              : "python";
        // The name holds kind, line count and seed but nothing of the generators' code. After a
        // change to a generator the cached files must be deleted, or the old contents stay in use.
        const std::string name = std::string(kindName) + "-" + std::to_string(lines) + "-"
            + std::to_string(DefaultSeed) + ".txt";
        file->path = cacheFolder() / name;
        std::error_code error;
        // A missing file sets the error. A size below 2 cannot even hold the byte-order mark, so
        // it is generated again as well; an outline of no lines is exactly 2 bytes and is
        // accepted.
        const std::uintmax_t size = std::filesystem::file_size(file->path, error);
        // The size is checked against a fresh generation only when the file is
        // missing: generating is what the cache saves.
        if (error || size < 2) {
            const std::string bytes = kind == OutlineKind::Notes ? GenerateOutlineBytes(lines)
                : kind == OutlineKind::FileSystem                ? GenerateFileSystemBytes(lines)
                                                                 : GeneratePythonSourceBytes(lines);
            // Written under another name first, so a run stopped midway leaves no half-written
            // file under the final one; the next attempt truncates the leftover.
            const std::filesystem::path partial = file->path.string() + ".partial";
            {
                std::ofstream out(partial, std::ios::binary | std::ios::trunc);
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                if (!out)
                    throw std::runtime_error("cannot write " + partial.string());
            }
            // The stream's block has ended, so the file is closed by now. The rename also replaces
            // a file that was too short.
            std::filesystem::rename(partial, file->path);
            file->fileBytes = bytes.size();
        } else {
            // The size on disk is enough here: a cached file is not read.
            file->fileBytes = static_cast<std::size_t>(size);
        }
        slot = std::move(file);
    }
    return *slot;
}

} // namespace quorvel::bench
