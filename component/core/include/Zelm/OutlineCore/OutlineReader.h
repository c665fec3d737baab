#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/OutlineLines.h>

#include <filesystem>
#include <string_view>

namespace zelm {

/// Reads a whole outline file into lines: an FF FE mark at the start is
/// skipped, the rest is UTF-16LE (a stray last byte is dropped), split as
/// OutlineLines::FromText does. lines is replaced only when the file was read
/// completely.
///
/// Throws EFOpenError "Cannot open file \"%s\". %s" (full path, the OS's
/// reason) when the file cannot be opened or is a folder, and EFReadError
/// when reading fails after the file was opened.
ZELM_OUTLINECORE_EXPORT void ReadOutlineFile(const std::filesystem::path& fileName, OutlineLines& lines);

/// Decodes the bytes of an outline file the same way, from memory.
ZELM_OUTLINECORE_EXPORT OutlineLines DecodeOutline(std::string_view bytes);

} // namespace zelm
