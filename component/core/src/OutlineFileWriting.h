#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>
#include <Zelm/OutlineCore/OutlineTree.h>

#include <filesystem>
#include <functional>

namespace zelm {

/// WriteOutlineFile with a look inside: beforeContent(fd) runs once the file
/// that is to receive the content is open with all the attributes it will
/// keep, before its first byte is written. Tests use it to see what another
/// process could see of a save under way.
ZELM_OUTLINECORE_PRIVATE_EXPORT void WriteOutlineFileWatched(const std::filesystem::path& fileName, const OutlineTree& tree,
                                                     const std::function<void(int)>& beforeContent);

} // namespace zelm
