#pragma once

#include <sys/stat.h>

namespace zelm {

/// Gives the file open as to the owner, group, permission bits and extended
/// attributes (an ACL among them) of the file open as from, whose state is
/// original. Returns false when any of them cannot be kept exactly: a file
/// replaced by `to` would then lose something.
bool CopyFileAttributes(int from, const struct ::stat& original, int to) noexcept;

} // namespace zelm
