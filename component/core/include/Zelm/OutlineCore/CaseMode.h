#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <string>
#include <string_view>

namespace zelm {

/// How the filter and the item texts are compared. A scoped enum, so that its
/// names stay out of namespace zelm and a GUI can declare its own enum with
/// the same names (for its property system) and convert by value.
enum class TCaseMode {
    /// A-Z fold to a-z, every other code unit stays as it is (the default).
    AsciiFold = 0,
    /// Unicode's simple case folding of one UTF-16 code unit to one code
    /// unit: "ÜBER" finds "über", "ΣΟΦΊΑ" finds "σοφία". A unit of a
    /// surrogate pair stays as it is, and no text changes its length.
    UnicodeFold = 1,
    /// No folding: the filter's code units as they are.
    MatchCase = 2,
};

/// The enumerator's name ("AsciiFold", ...), for messages and reports.
constexpr const char* CaseModeName(TCaseMode mode) noexcept
{
    switch (mode) {
    case TCaseMode::AsciiFold: return "AsciiFold";
    case TCaseMode::UnicodeFold: return "UnicodeFold";
    case TCaseMode::MatchCase: return "MatchCase";
    }
    return "";
}

/// The text folded unit by unit as the rebuild folds it in that mode; its
/// length never changes.
ZELM_OUTLINECORE_EXPORT std::u16string FoldText(std::u16string_view text, TCaseMode mode);

} // namespace zelm
