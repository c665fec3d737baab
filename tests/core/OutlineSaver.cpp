// A separate program that saves or reads one outline, for the suites that
// need a save in another process: killed at a random moment, run with a
// fault-injecting library preloaded, or run next to a second save. It prints
// what came of the call: "ok" (with the line count for a read) or the
// exception's class and message; a save prints "saving" first, just before
// it starts.
//
//   outline_saver save FILE LINES WORD   saves LINES generated lines
//   outline_saver read FILE              reads FILE

#include <Zelm/OutlineCore/BuildTree.h>
#include <Zelm/OutlineCore/Exceptions.h>
#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineTree.h>
#include <Zelm/OutlineCore/OutlineWriter.h>

#include "OutlineSaverText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int report(const std::string& outcome)
{
    std::fputs((outcome + "\n").c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

template <typename F>
int run(F&& call)
{
    try {
        return report(call());
    } catch (const zelm::EFCreateError& e) {
        return report(std::string("EFCreateError: ") + e.what());
    } catch (const zelm::EFWriteError& e) {
        return report(std::string("EFWriteError: ") + e.what());
    } catch (const zelm::EFOpenError& e) {
        return report(std::string("EFOpenError: ") + e.what());
    } catch (const zelm::EFReadError& e) {
        return report(std::string("EFReadError: ") + e.what());
    } catch (const std::exception& e) {
        return report(std::string("std::exception: ") + e.what());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "save") == 0) {
        const std::string file = argv[2];
        const std::size_t count = std::strtoull(argv[3], nullptr, 10);
        const zelm::OutlineLines lines = zelm::OutlineLines::FromText(savertext::Generated(count, argv[4]));
        zelm::OutlineTree tree;
        bool searchMode = false;
        zelm::BuildTree(tree, lines, u"", searchMode);
        // Told first, so a suite can time a kill from the save's start.
        report("saving");
        return run([&] {
            zelm::WriteOutlineFile(file, tree);
            return std::string("ok");
        });
    }
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
        const std::string file = argv[2];
        return run([&] {
            zelm::OutlineLines lines;
            zelm::ReadOutlineFile(file, lines);
            return "ok " + std::to_string(lines.Count());
        });
    }
    std::fputs("usage: outline_saver save FILE LINES WORD | read FILE\n", stderr);
    return 2;
}
