// Loads in a new process: every run starts a process of its own that reads
// an outline into the master line list and rebuilds the whole tree (what
// LoadFromFile does before the view lays out), twice: the first load, with
// a heap that has never held the outline, and a reload into the same list.
// The file is read once first, so it is in the page cache for every run.
//
//   bench_load [--lines N] [--kind notes|filesystem|python] [--runs R] [--workers W]
//
// prints the median, lowest and highest of the first loads, the reloads and
// the whole processes (from the start to the exit) over the runs, in ms.

#include "OutlineGenerator.h"
#include "ParallelLoops.h"

#include <Zelm/OutlineCore/BackgroundRelease.h>
#include <Zelm/OutlineCore/BuildTree.h>
#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineTree.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// One load as LoadFromFile does it: the file into the list, the list it
/// replaces freed on a thread of its own, the whole tree rebuilt.
double load(const std::string& file, zelm::OutlineLines& lines, zelm::OutlineTree& tree)
{
    const Clock::time_point start = Clock::now();
    zelm::OutlineLines read;
    zelm::ReadOutlineFile(file, read);
    tree.Clear();
    zelm::ReleaseInBackground(std::move(lines));
    lines = std::move(read);
    bool searchMode = false;
    zelm::BuildTree(tree, lines, {}, searchMode);
    return millisecondsSince(start);
}

/// The run inside the new process: prints "<first load> <reload>".
int child(const std::string& file, std::size_t workers)
{
    std::optional<zelm::parallel::WorkerLimit> limit;
    if (workers != 0)
        limit.emplace(workers);
    zelm::OutlineLines lines;
    zelm::OutlineTree tree;
    const double first = load(file, lines, tree);
    const double reload = load(file, lines, tree);
    std::printf("%.3f %.3f\n", first, reload);
    return 0;
}

struct Figures {
    std::vector<double> values;
    void print(const char* name)
    {
        std::sort(values.begin(), values.end());
        std::printf("%-14s median %9.2f   lowest %9.2f   highest %9.2f\n", name, values[values.size() / 2],
                    values.front(), values.back());
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::size_t lineCount = 1'000'000;
    std::string kindName = "notes";
    int runs = 9;
    std::size_t workers = 0;
    std::string childFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("bench_load [--lines N] [--kind notes|filesystem|python] [--runs R] [--workers W]\n");
            return 0;
        }
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--lines")
            lineCount = std::strtoull(value, nullptr, 10);
        else if (option == "--kind")
            kindName = value;
        else if (option == "--runs")
            runs = std::atoi(value);
        else if (option == "--workers")
            workers = std::strtoull(value, nullptr, 10);
        else if (option == "--child-file")
            childFile = value;
    }
    if (!childFile.empty())
        return child(childFile, workers);

    using quorvel::bench::OutlineKind;
    const OutlineKind kind = kindName == "filesystem" ? OutlineKind::FileSystem
        : kindName == "python"                        ? OutlineKind::PythonSources
                                                      : OutlineKind::Notes;
    const std::string file = quorvel::bench::CachedOutlineFile(lineCount, kind).path.string();
    { // into the page cache
        zelm::OutlineLines lines;
        zelm::ReadOutlineFile(file, lines);
    }

    // The program's own path, so that the runs start this same program.
    std::vector<char> self(4096);
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0)
        return 1;
    self[static_cast<std::size_t>(length)] = '\0';
    const std::string workerText = std::to_string(workers);

    Figures first, reload, process;
    for (int run = 0; run < runs; ++run) {
        int out[2];
        if (::pipe(out) != 0)
            return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char childFileOption[] = "--child-file";
        char workersOption[] = "--workers";
        char* childArgs[] = {self.data(), childFileOption, const_cast<char*>(file.c_str()), workersOption,
                             const_cast<char*>(workerText.c_str()), nullptr};
        const Clock::time_point start = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, self.data(), &actions, nullptr, childArgs, environ) != 0)
            return 1;
        ::close(out[1]);
        std::string text;
        char buffer[256];
        for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        int status = 0;
        ::waitpid(pid, &status, 0);
        process.values.push_back(millisecondsSince(start));
        ::close(out[0]);
        posix_spawn_file_actions_destroy(&actions);
        double a = 0, b = 0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(text.c_str(), "%lf %lf", &a, &b) != 2)
            return 1;
        first.values.push_back(a);
        reload.values.push_back(b);
    }
    std::printf("%s, %zu lines, %d new processes, %s\n", kindName.c_str(), lineCount, runs,
                workers == 0 ? "all cores" : (std::to_string(workers) + " workers").c_str());
    first.print("first load");
    reload.print("reload");
    process.print("whole process");
    return 0;
}
