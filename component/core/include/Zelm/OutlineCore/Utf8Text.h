#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/OutlineLines.h>

#include <string>
#include <string_view>

namespace zelm {

/// Whether the bytes of a file look like UTF-8 text rather than an outline
/// file's UTF-16LE: they do not start with a UTF-16 byte-order mark (FF FE
/// or FE FF), hold no zero byte (UTF-16 text of Latin letters always does)
/// and are valid UTF-8 (strict: no overlong form, no surrogate, nothing
/// above U+10FFFF). Empty bytes are not taken for text. With complete false
/// the bytes are the start of a longer file: a sequence cut off at their end
/// is not held against them.
ZELM_OUTLINECORE_EXPORT bool LooksLikeUtf8Text(std::string_view bytes, bool complete = true) noexcept;

/// Decodes strict UTF-8 into UTF-16; a UTF-8 byte-order mark (EF BB BF) at
/// the start is dropped. Throws EFReadError "Invalid UTF-8 at byte %d" (the
/// offset of the first byte that is not valid UTF-8) for anything else.
ZELM_OUTLINECORE_EXPORT std::u16string DecodeUtf8Text(std::string_view bytes);

/// Decodes UTF-8 text as DecodeUtf8Text does and splits it into lines as
/// the outline reader splits its UTF-16 text.
ZELM_OUTLINECORE_EXPORT OutlineLines DecodeUtf8Outline(std::string_view bytes);

} // namespace zelm
