#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/OutlineTree.h>

#include <filesystem>
#include <string>

namespace zelm {

/// Forms the bytes of an outline file for tree: every node in pre-order, as
/// one tab per level, its text unchanged and CR LF, in UTF-16LE with no mark.
ZELM_OUTLINECORE_EXPORT std::string EncodeOutline(const OutlineTree& tree);

/// Saves tree as an outline file, without ever destroying the file it
/// replaces: the complete content goes to a new file beside the target, which
/// then takes the target's place. The target's permission bits are kept, and
/// a symbolic link is followed to the file it names (the link stays a link).
///
/// Throws EFCreateError "Cannot create file \"%s\". %s" when the file cannot
/// be created or replaced (a missing or read-only folder, a read-only file, a
/// target that is not a regular file), and EFWriteError when writing the new
/// content fails (a full disk, a size limit). Either way the target keeps
/// its old bytes and no temporary file is left behind.
ZELM_OUTLINECORE_EXPORT void WriteOutlineFile(const std::filesystem::path& fileName, const OutlineTree& tree);

} // namespace zelm
