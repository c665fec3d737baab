#pragma once

// A deterministic generator of realistic outline files for the benchmarks.
//
// The same line count always gives the same bytes, on every platform and
// standard library: the only source of randomness is std::mt19937 (whose
// output sequence the C++ standard fixes), and every distribution is computed
// here rather than taken from <random>.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel::bench {

/// The seed GenerateOutlineBytes uses unless told otherwise.
inline constexpr std::uint32_t DefaultSeed = 20240611u;

/// Deepest level a generated line has (levels run 0 .. MaxLevel, so an outline
/// is at most MaxLevel + 1 levels deep).
inline constexpr std::size_t MaxLevel = 7;

/// The rare word put into about 1 % of the leaf lines (never in the word list;
/// sometimes capitalised, so matching it needs the case folding).
inline constexpr std::u16string_view MarkerWord = u"quorvelite";

/// A filter matching almost every leaf (the word list is chosen so that the
/// letter occurs, in either case, in well over 90 % of the leaf texts).
inline constexpr std::u16string_view FilterAlmostAll = u"e";
/// A filter matching about 1 % of the leaves: the marker word.
inline constexpr std::u16string_view FilterAboutOnePercent = MarkerWord;
/// A filter matching no line at all (no word contains it, and words are
/// separated by spaces).
inline constexpr std::u16string_view FilterNone = u"zqxj";

/// The bytes of a well-formed outline file of exactly `lines` lines: an FF FE
/// mark, then UTF-16LE text, one tab per level, CR LF after every line. The
/// first line is at level 0, no line is more than one level deeper than the
/// line before it, every parent has 2 to 20 children, and item texts are 1 to
/// 4 words from a built-in English word list, some capitalised.
std::string GenerateOutlineBytes(std::size_t lines, std::uint32_t seed = DefaultSeed);

/// A folder of its own under the system temporary folder, removed with
/// everything in it when this object is destroyed.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const noexcept { return path_; }

    /// Writes bytes to a file named name in this folder (replacing it) and
    /// returns the file's full path. Throws std::runtime_error on failure.
    std::filesystem::path WriteFile(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

/// The kinds of generated outline.
enum class OutlineKind {
    /// Notes: GenerateOutlineBytes, English words (so English letter
    /// frequencies), 8 levels, 2 to 20 children a parent.
    Notes,
    /// A file-system tree: GenerateFileSystemBytes.
    FileSystem,
    /// Program sources by their indentation: GeneratePythonSourceBytes.
    PythonSources,
};

/// The bytes of a well-formed outline file of exactly `lines` lines shaped
/// like the listing of a Linux system's folders: up to 16 levels deep, folders
/// of 1 to 400 entries, long path-like labels made of the parts of real
/// package and file names ("libqt6core.so.6.4.2", "x86_64-linux-gnu",
/// "changelog.Debian.gz"), folder labels ending in "/" (so FilterParentsOnly
/// matches every folder and no file). Same format as GenerateOutlineBytes.
std::string GenerateFileSystemBytes(std::size_t lines, std::uint32_t seed = DefaultSeed);

/// The bytes of a well-formed outline file of exactly `lines` lines shaped
/// like the Python sources of a system turned into an outline by their
/// indentation (one tab a level): a file's path at level 0, its statements
/// below, the body of every line ending in ":" one level deeper (down to 12
/// levels), docstrings and comments; code lines of 10 to 120 units, and
/// about one line in 40,000 a data literal of 4,096 to 72,575 units (the
/// longest exactly that, once in every outline of 40,000 lines or more).
/// Same format as GenerateOutlineBytes.
std::string GeneratePythonSourceBytes(std::size_t lines, std::uint32_t seed = DefaultSeed);

/// A filter that only folder lines of the file-system outline contain: it
/// keeps nothing, since a parent's own text is never matched.
inline constexpr std::u16string_view FilterParentsOnly = u"/";

/// A generated outline written to a file.
struct OutlineFile {
    std::filesystem::path path;
    std::size_t fileBytes = 0;
};

/// The outline file of `lines` lines of a kind, kept between runs in a
/// folder of its own under the system temporary folder
/// ("quorvel-bench-cache"): generated and written when missing or of the
/// wrong size (written to a new name and renamed, so an interrupted run
/// leaves no half file). Later calls in a run give the same file.
const OutlineFile& CachedOutlineFile(std::size_t lines, OutlineKind kind = OutlineKind::Notes);

/// What a benchmark makes of one outline file (the lines read, checks,
/// trees), made by make(file) the first time a size and kind is asked for
/// and kept for the rest of the run.
template <typename T, typename Make>
const T& CachedPerOutline(std::size_t lines, OutlineKind kind, Make&& make)
{
    static std::map<std::pair<std::size_t, OutlineKind>, std::unique_ptr<T>> made;
    std::unique_ptr<T>& slot = made[{lines, kind}];
    if (!slot)
        slot = make(CachedOutlineFile(lines, kind));
    return *slot;
}

/// The whole content of a file (for the checks that need the bytes).
std::string ReadFileBytes(const std::filesystem::path& path);

} // namespace quorvel::bench
