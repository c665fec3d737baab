// Fuzz target for the outline reader, the rebuild and the file writer. An
// input is a filter and an outline file: its first byte gives the filter's
// length in code units (0 to 3, the low two bits), how small the parallel
// loops' chunks are (the next three bits: 1 to 7 items, or the normal rule
// for 0) and how the file is saved (the top bit: as a file with two hard
// links, so written in place with a recovery copy, else replaced by a new
// file); the next units are the filter, the rest is the file. The loops run
// on four workers, so chunk borders fall anywhere and chunks run at once.
// For each input:
//
// - the reader, from memory and from a real file, gives the reference's lines;
// - the rebuild gives the reference's tree, error and message; a filtered
//   tree holds only input lines, in their order;
// - read → write → read gives the same lines (first line at level 0, tabs
//   for indentation), and writing again gives the same bytes;
// - saving the tree to a file and reading it back gives the written bytes'
//   lines, and leaves nothing else in the folder.

#include "ReferenceOutline.h"

#include <Zelm/OutlineCore/BuildTree.h>
#include <Zelm/OutlineCore/Exceptions.h>
#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineTree.h>
#include <Zelm/OutlineCore/OutlineWriter.h>

#include "ParallelLoops.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* property)
{
    std::fprintf(stderr, "property violated: %s\n", property);
    std::abort();
}

void check(bool holds, const char* property)
{
    if (!holds)
        fail(property);
}

std::vector<std::u16string> linesOf(const zelm::OutlineLines& lines)
{
    std::vector<std::u16string> out;
    for (std::size_t i = 0; i < lines.Count(); ++i)
        out.emplace_back(lines.Line(i));
    return out;
}

std::vector<reference::Node> preOrder(const zelm::OutlineTree& tree)
{
    std::vector<reference::Node> out;
    tree.ForEachPreOrder(
        [&](zelm::NodeId node, std::size_t level) { out.emplace_back(level, std::u16string(tree.Text(node))); });
    return out;
}

/// The library's rebuild, as the reference describes its outcome.
reference::Rebuilt rebuild(zelm::OutlineTree& tree, const zelm::OutlineLines& lines, const std::u16string& filter)
{
    reference::Rebuilt out;
    bool searchMode = filter.empty();
    try {
        zelm::BuildTree(tree, lines, filter, searchMode);
    } catch (const zelm::ETreeViewError& error) {
        out.failed = true;
        out.message = error.Message();
    }
    check(searchMode == !filter.empty(), "search mode follows the filter");
    out.nodes = preOrder(tree);
    return out;
}

/// The file's lines as the reader gives them from a real file (an
/// in-memory one, so that no disk is touched).
std::vector<std::u16string> readThroughFile(const std::uint8_t* data, std::size_t size)
{
    const int fd = ::memfd_create("outline", MFD_CLOEXEC);
    if (fd < 0)
        fail("memfd_create works");
    std::size_t written = 0;
    while (written < size) {
        const ssize_t put = ::write(fd, data + written, size - written);
        if (put <= 0)
            fail("writing the in-memory file works");
        written += static_cast<std::size_t>(put);
    }
    zelm::OutlineLines lines;
    zelm::ReadOutlineFile("/proc/self/fd/" + std::to_string(fd), lines);
    ::close(fd);
    return linesOf(lines);
}

/// A folder of this process's own for the saved files, made on first use
/// and removed when the process ends.
const std::filesystem::path& saveFolder()
{
    struct Folder {
        std::filesystem::path path;
        Folder()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "zelm-fuzz-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr)
                fail("a temporary folder can be made");
            path = pattern;
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

/// Saves tree with the writer, as a file with one name or with two, reads
/// it back and removes it: the lines read are those of the written bytes,
/// and the save left nothing beside the file.
void saveAndReadBack(const zelm::OutlineTree& tree, const std::string& written, bool twoLinks)
{
    namespace fs = std::filesystem;
    const fs::path file = saveFolder() / "outline.txt";
    const fs::path twin = saveFolder() / "twin.txt";
    std::error_code ignored;
    fs::remove(twin, ignored);
    {
        std::FILE* old = std::fopen(file.c_str(), "wb"); // an old content to replace
        if (old == nullptr)
            fail("the old file can be written");
        std::fputs("old", old);
        std::fclose(old);
    }
    if (twoLinks)
        fs::create_hard_link(file, twin);
    zelm::WriteOutlineFile(file, tree);
    zelm::OutlineLines back;
    zelm::ReadOutlineFile(file, back);
    check(linesOf(back) == linesOf(zelm::DecodeOutline(written)), "a saved file reads back as the written bytes");
    std::size_t names = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(saveFolder()))
        ++names;
    check(names == (twoLinks ? 2u : 1u), "a save leaves no temporary and no recovery file");
}

/// Each node's text is the item text of an input line, in input order.
bool onlyInputLines(const std::vector<reference::Node>& nodes, const std::vector<std::u16string>& input)
{
    std::size_t at = 0;
    for (const reference::Node& node : nodes) {
        while (at < input.size() && input[at].substr(reference::LevelOf(input[at])) != node.second)
            ++at;
        if (at == input.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const zelm::parallel::WorkerLimit fourWorkers(4);
    const std::size_t chunkItems = (data[0] >> 2) & 7;
    zelm::parallel::ForceChunkItems(chunkItems);
    const bool twoLinks = (data[0] & 0x80) != 0;
    const std::size_t filterLength = std::min<std::size_t>(data[0] % 4, (size - 1) / 2);
    std::u16string filter;
    for (std::size_t i = 0; i < filterLength; ++i)
        filter += static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
    const std::uint8_t* file = data + 1 + 2 * filterLength;
    const std::size_t fileSize = size - 1 - 2 * filterLength;

    // Reading.
    const std::vector<std::u16string> expectedLines = reference::Decode(file, fileSize);
    const zelm::OutlineLines lines =
        zelm::DecodeOutline(std::string_view(reinterpret_cast<const char*>(file), fileSize));
    check(linesOf(lines) == expectedLines, "decoding gives the reference's lines");
    check(readThroughFile(file, fileSize) == expectedLines, "reading a file gives the reference's lines");

    // The rebuild, filtered and not.
    for (const std::u16string& f : {filter, std::u16string()}) {
        zelm::OutlineTree tree;
        const reference::Rebuilt got = rebuild(tree, lines, f);
        const reference::Rebuilt expected = reference::Rebuild(expectedLines, f);
        check(got.failed == expected.failed, "a level error is raised where the reference raises it");
        check(got.message == expected.message, "the level error's message is the reference's");
        check(got.nodes == expected.nodes, "the tree (whole or left by a level error) is the reference's");
        check(onlyInputLines(got.nodes, expectedLines), "a tree holds only input lines, in order");
    }

    // Read → write → read.
    zelm::OutlineTree tree;
    if (rebuild(tree, lines, {}).failed)
        return 0;
    const std::string written = zelm::EncodeOutline(tree);
    saveAndReadBack(tree, written, twoLinks);
    const zelm::OutlineLines back = zelm::DecodeOutline(written);
    std::vector<std::u16string> normalised;
    bool firstTextHadMark = false;
    for (std::size_t i = 0; i < expectedLines.size(); ++i) {
        const std::u16string& line = expectedLines[i];
        std::u16string text = line.substr(reference::LevelOf(line));
        if (i == 0 && !text.empty() && text[0] == u'\uFEFF') {
            text.erase(0, 1); // its bytes FF FE read back as the mark
            firstTextHadMark = true;
        }
        normalised.push_back(std::u16string(i == 0 ? 0 : reference::LevelOf(line), u'\t') + text);
    }
    check(linesOf(back) == normalised, "read, write, read gives the same lines");
    zelm::OutlineTree again;
    if (rebuild(again, back, {}).failed)
        fail("a written outline rebuilds without error");
    // A first text that began with U+FEFF lost it, and what followed may now
    // read as indentation: only then may a second write differ.
    if (!firstTextHadMark)
        check(zelm::EncodeOutline(again) == written, "writing what was written gives the same bytes");
    return 0;
}
