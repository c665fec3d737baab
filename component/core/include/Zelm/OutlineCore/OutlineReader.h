#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/OutlineLines.h>

#include <filesystem>
#include <string_view>

namespace zelm {

/// Reads an outline file into lines: an FF FE mark at the start is skipped,
/// the rest is UTF-16LE (a stray last byte is dropped), split as
/// OutlineLines::FromText does. Reading stops at the first U+0000: nothing
/// after it is read or kept. lines is replaced only when the file was read
/// completely.
///
/// Throws EFOpenError "Cannot open file \"%s\". %s" (the full path, the
/// OS's reason) when the file cannot be opened or is not a regular file (a
/// folder, a pipe, a device: refused without waiting for a writer), and
/// EFReadError "Cannot read file \"%s\". %s" when reading fails after the
/// file was opened, memory runs out, or the file changed while it was read
/// (its size or modification time differ at the end).
ZELM_OUTLINECORE_EXPORT void ReadOutlineFile(const std::filesystem::path& fileName, OutlineLines& lines);

/// Reads a UTF-8 text file (LooksLikeUtf8Text) as an outline, with every
/// check of ReadOutlineFile: the lock a save of ours holds, a recovery file
/// an interrupted save left, the memory there is, a change while reading.
/// A UTF-8 mark is skipped. Throws as ReadOutlineFile, and EFReadError for
/// bytes that are no UTF-8.
ZELM_OUTLINECORE_EXPORT void ReadUtf8OutlineFile(const std::filesystem::path& fileName, OutlineLines& lines);

/// Decodes the bytes of an outline file the same way, from memory.
ZELM_OUTLINECORE_EXPORT OutlineLines DecodeOutline(std::string_view bytes);

} // namespace zelm
