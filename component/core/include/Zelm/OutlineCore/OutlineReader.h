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

/// Decodes the bytes of an outline file the same way, from memory.
ZELM_OUTLINECORE_EXPORT OutlineLines DecodeOutline(std::string_view bytes);

} // namespace zelm
