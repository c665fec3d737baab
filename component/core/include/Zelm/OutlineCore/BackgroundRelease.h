#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/OutlineLines.h>

namespace zelm {

/// Takes lines and frees their memory on a thread of its own, so that the
/// caller does not wait while the system takes back the pages of a large
/// outline (on a reload, the list the new one replaces). lines is left
/// empty. Where no thread can be started, the memory is freed here.
ZELM_OUTLINECORE_EXPORT void ReleaseInBackground(OutlineLines&& lines) noexcept;

} // namespace zelm
