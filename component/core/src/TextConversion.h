#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <string_view>

namespace zelm {

/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
ZELM_OUTLINECORE_PRIVATE_EXPORT std::string Utf16ToUtf8(std::u16string_view text);

/// UTF-8 to UTF-16; a malformed byte becomes U+FFFD.
ZELM_OUTLINECORE_PRIVATE_EXPORT std::u16string Utf8ToUtf16(std::string_view text);

/// ASCII (or any 8-bit text taken as Latin-1) to UTF-16, unit for unit.
ZELM_OUTLINECORE_PRIVATE_EXPORT std::u16string Latin1ToUtf16(std::string_view text);

/// A path as UTF-16 for messages, whatever bytes its native form holds.
ZELM_OUTLINECORE_PRIVATE_EXPORT std::u16string PathToUtf16(const std::filesystem::path& path);

/// A file name as error messages show it: absolute (relative to the current
/// folder) and normalised by its text alone, "." and ".." removed, links not
/// resolved.
ZELM_OUTLINECORE_PRIVATE_EXPORT std::u16string MessagePath(const std::filesystem::path& path);

/// Replaces each "%s" of format by the next argument, in order.
ZELM_OUTLINECORE_PRIVATE_EXPORT std::u16string FormatMessage(std::u16string_view format,
                             std::initializer_list<std::u16string_view> arguments);

/// The operating system's text for an error, with trailing blanks, control
/// characters and full stops removed.
ZELM_OUTLINECORE_PRIVATE_EXPORT std::u16string SystemErrorText(const std::error_code& error);

/// The same for an errno value.
ZELM_OUTLINECORE_PRIVATE_EXPORT std::u16string SystemErrorText(int errorNumber);

} // namespace zelm
