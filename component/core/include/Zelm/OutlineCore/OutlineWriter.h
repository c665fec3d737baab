#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/OutlineTree.h>

#include <filesystem>
#include <string>

namespace zelm {

/// Forms the bytes of an outline file for tree: every node in pre-order, as
/// one tab per level, its text unchanged and CR LF, in UTF-16LE with no mark.
ZELM_OUTLINECORE_EXPORT std::string EncodeOutline(const OutlineTree& tree);

/// Saves tree as an outline file, keeping everything about the file that a
/// plain truncating write keeps, and never leaving a torn file or a
/// temporary behind where that can be avoided:
///
/// - a regular file with one name, whose owner, group, mode and extended
///   attributes can all be given to a new file in its folder, is replaced by
///   a complete new file (on Linux an unnamed one, linked in only when
///   complete);
/// - any other existing file (several hard links, another user's file, a
///   folder that takes no new file, a symbolic link, which the kernel
///   follows with its own protections) is written in place: its new length
///   is reserved first, so a full disk or a size limit fails before a byte
///   of the old content changes;
/// - a new file gets mode 0666 narrowed by the umask, as a plain write gives.
///
/// A size limit (RLIMIT_FSIZE) is reported as an error, never by SIGXFSZ.
///
/// Throws EFCreateError "Cannot create file \"%s\". %s" (the full path, the
/// OS's reason) when the file cannot be opened or created (a missing folder,
/// no permission, a folder or pipe as the target, a loop of links), and
/// EFWriteError "Cannot write file \"%s\". %s" when its new content cannot
/// be stored (a full disk, "File too large").
ZELM_OUTLINECORE_EXPORT void WriteOutlineFile(const std::filesystem::path& fileName, const OutlineTree& tree);

} // namespace zelm
