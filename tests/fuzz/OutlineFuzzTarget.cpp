// Fuzz target for the outline reader and the rebuild. An input is a filter
// and an outline file: its first byte gives the filter's length in code
// units (0 to 3), the next units are the filter, the rest is the file. For
// each input:
//
// - the reader, from memory and from a real file, gives the reference's lines;
// - the rebuild gives the reference's tree, error and message; a filtered
//   tree holds only input lines, in their order;
// - read → write → read gives the same lines (first line at level 0, tabs
//   for indentation), and writing again gives the same bytes.

#include "ReferenceOutline.h"

#include <Zelm/OutlineCore/BuildTree.h>
#include <Zelm/OutlineCore/Exceptions.h>
#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineTree.h>
#include <Zelm/OutlineCore/OutlineWriter.h>

#include <cstdio>
#include <cstdlib>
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
