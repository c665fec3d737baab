#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <string>
#include <string_view>

namespace zelm {

/// The item text an outline file can hold for a text that is set by an edit:
/// every line break (CR LF, a lone CR or a lone LF) and every U+0000 becomes
/// one space, then the leading tabs and spaces are removed (the reader would
/// take them as levels). Every other code unit, an unpaired surrogate
/// included, is kept. So a saved file reads back with exactly the edited tree.
ZELM_OUTLINECORE_EXPORT std::u16string MakeItemText(std::u16string_view text);

} // namespace zelm
