#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>
#include <Zelm/OutlineCore/OutlineLines.h>

#include <cstddef>
#include <filesystem>
#include <functional>

namespace zelm {

/// ReadOutlineFile with a look inside: afterPiece(bytesSoFar) runs after each
/// piece read from the file, before the next; after the first piece, a file
/// with room for all of it is read in ranges on all workers at once, which
/// count as one piece, seen when all are in. Tests use it to change a file
/// while it is read, and to see where reading stopped.
ZELM_OUTLINECORE_PRIVATE_EXPORT void ReadOutlineFileWatched(const std::filesystem::path& fileName, OutlineLines& lines,
                                                    const std::function<void(std::size_t)>& afterPiece);

/// The most the reader asks the system for in one read. Each piece is
/// searched for U+0000 right after it arrives, while it is still in the
/// cache: on a 50 MB outline (a loaded machine) that search cost 2.9 ms of
/// CPU time with 1 MiB pieces and 6.2 ms with 64 MiB pieces.
inline constexpr std::size_t outlineReadPiece = std::size_t{1} << 20;

} // namespace zelm
