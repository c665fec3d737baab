#include "FileAttributes.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

namespace zelm {

namespace {

#ifdef __linux__
/// Copies every extended attribute; false if one cannot be read or set.
bool copyExtendedAttributes(int from, int to) noexcept
{
    try {
        std::vector<char> names;
        for (;;) {
            const ssize_t size = ::flistxattr(from, nullptr, 0);
            if (size < 0)
                return errno == ENOTSUP; // a file system without them has none
            if (size == 0)
                return true;
            names.resize(static_cast<std::size_t>(size));
            const ssize_t got = ::flistxattr(from, names.data(), names.size());
            if (got >= 0) {
                names.resize(static_cast<std::size_t>(got));
                break;
            }
            if (errno != ERANGE) // ERANGE: the list grew in between
                return false;
        }
        std::vector<char> value;
        for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
            const char* name = names.data() + at;
            ssize_t size = ::fgetxattr(from, name, nullptr, 0);
            if (size < 0)
                return false;
            value.resize(static_cast<std::size_t>(size));
            size = ::fgetxattr(from, name, value.data(), value.size());
            if (size < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0) != 0)
                return false;
        }
        return true;
    } catch (...) { // out of memory for the names or a value
        return false;
    }
}
#endif

} // namespace

bool CopyFileAttributes(int from, const struct ::stat& original, int to) noexcept
{
    struct ::stat now {};
    if (::fstat(to, &now) != 0)
        return false;
    // The owner first: changing it may clear set-user-ID and set-group-ID bits.
    if ((now.st_uid != original.st_uid || now.st_gid != original.st_gid)
        && ::fchown(to, original.st_uid, original.st_gid) != 0)
        return false;
#ifdef __linux__
    if (!copyExtendedAttributes(from, to))
        return false;
#else
    (void)from;
#endif
    const mode_t mode = original.st_mode & 07777;
    if (::fchmod(to, mode) != 0 || ::fstat(to, &now) != 0)
        return false;
    // The system may silently drop bits it does not allow this user to set.
    return (now.st_mode & 07777) == mode && now.st_uid == original.st_uid && now.st_gid == original.st_gid;
}

} // namespace zelm
