#include "MemoryBudget.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zelm {

namespace {

constexpr std::uint64_t unknown = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t noLimit = std::uint64_t{1} << 62;

/// The whole of a small file, or empty. Plain system calls: streams cost
/// several times as much for the files of /proc and /sys.
std::string readSmallFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string all;
    char piece[4096];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        all.append(piece, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return all;
}

/// The number at the start of text, or unknown ("max", empty, garbage).
std::uint64_t numberIn(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end != text.data() ? value : unknown;
}

/// The value of "key value" lines (memory.stat) or "Key: value kB" lines
/// (meminfo), or unknown.
std::uint64_t keyedValue(const std::string& text, std::string_view key)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line(text.data() + at, end - at);
        if (line.size() > key.size() && line.substr(0, key.size()) == key
            && (line[key.size()] == ' ' || line[key.size()] == ':')) {
            std::string_view rest = line.substr(key.size() + 1);
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == ':'))
                rest.remove_prefix(1);
            return numberIn(rest);
        }
        at = end + 1;
    }
    return unknown;
}

struct CgroupMount {
    std::string root;  ///< the part of the hierarchy the mount shows
    std::string point; ///< where it is mounted
};

/// The memory controller's mount (v1) or the unified hierarchy's (v2).
CgroupMount lookForMount(bool version2)
{
    std::istringstream in(readSmallFile("/proc/self/mountinfo"));
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root point options [optional...] - type source super-options
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        std::istringstream head(line.substr(0, dash));
        std::istringstream tail(line.substr(dash + 3));
        std::string id, parent, device, root, point, type, source, super;
        head >> id >> parent >> device >> root >> point;
        tail >> type >> source >> super;
        if (version2 ? type == "cgroup2" : type == "cgroup" && ("," + super + ",").find(",memory,") != std::string::npos)
            return {root, point};
    }
    return {};
}

/// The same, learnt once: cgroup file systems are mounted before programs
/// start and stay.
const CgroupMount& findMount(bool version2)
{
    static const CgroupMount unified = lookForMount(true);
    static const CgroupMount memory = lookForMount(false);
    return version2 ? unified : memory;
}

/// What a cgroup allows beyond what it uses, for the cgroup at path (below
/// the mount) and every one above it.
std::uint64_t cgroupHeadroom(bool version2, std::string path)
{
    const CgroupMount& mount = findMount(version2);
    if (mount.point.empty())
        return unknown;
    if (mount.root != "/" && path.compare(0, mount.root.size(), mount.root) == 0)
        path.erase(0, mount.root.size());
    const char* limitName = version2 ? "/memory.max" : "/memory.limit_in_bytes";
    const char* usageName = version2 ? "/memory.current" : "/memory.usage_in_bytes";
    std::uint64_t least = unknown;
    for (;;) {
        const std::string folder = mount.point + (path == "/" ? "" : path);
        // A level without a limit ("max" in v2, about 2^63 in v1) is not
        // asked about its use: the statistics are costly to gather.
        const std::uint64_t limit = numberIn(readSmallFile(folder + limitName));
        const std::uint64_t usage = limit < noLimit ? numberIn(readSmallFile(folder + usageName)) : unknown;
        if (usage != unknown) {
            // Page cache on the file lists is given back under pressure
            // before anything is killed, so it counts as free.
            const std::string stat = readSmallFile(folder + "/memory.stat");
            std::uint64_t reclaimable = 0;
            const char* const keys[] = {version2 ? "active_file" : "total_active_file",
                                        version2 ? "inactive_file" : "total_inactive_file"};
            for (const char* key : keys) {
                const std::uint64_t v = keyedValue(stat, key);
                if (v != unknown)
                    reclaimable += v;
            }
            const std::uint64_t used = usage > reclaimable ? usage - reclaimable : 0;
            least = std::min(least, limit > used ? limit - used : 0);
        }
        if (path.empty() || path == "/")
            break;
        const std::size_t slash = path.rfind('/');
        path = slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
    }
    return least;
}

/// The least headroom of the memory cgroups this process is in.
std::uint64_t cgroupsHeadroom()
{
    std::istringstream in(readSmallFile("/proc/self/cgroup"));
    std::string line;
    std::uint64_t least = unknown;
    while (std::getline(in, line)) {
        // hierarchy-id:controllers:path; "0::path" is the unified hierarchy
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty())
            least = std::min(least, cgroupHeadroom(true, path));
        else if (("," + controllers + ",").find(",memory,") != std::string::npos)
            least = std::min(least, cgroupHeadroom(false, path));
    }
    return least;
}

std::uint64_t systemAvailable()
{
    const std::uint64_t kib = keyedValue(readSmallFile("/proc/meminfo"), "MemAvailable");
    return kib == unknown ? unknown : kib * 1024;
}

std::uint64_t addressSpaceLeft()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return unknown;
    const std::uint64_t pages = numberIn(readSmallFile("/proc/self/statm"));
    if (pages == unknown)
        return unknown;
    const std::uint64_t mapped = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

} // namespace

std::uint64_t AvailableMemory() noexcept
{
    try {
        return std::min({cgroupsHeadroom(), systemAvailable(), addressSpaceLeft()});
    } catch (...) { // no memory even for the look: surely none for more
        return 0;
    }
}

bool MemoryAllowance::Take(std::uint64_t bytes) noexcept
{
    if (!looked_) {
        if (bytes < memoryCheckThreshold)
            return true;
        looked_ = true;
        left_ = AvailableMemory();
    }
    if (bytes > left_)
        return false;
    left_ -= bytes;
    return true;
}

void MemoryAllowance::Give(std::uint64_t bytes) noexcept
{
    if (looked_)
        left_ = bytes > unknown - left_ ? unknown : left_ + bytes;
}

} // namespace zelm
