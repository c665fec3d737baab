/*
 * Finds a filter in label text by folding both sides the same way and then comparing exactly. The
 * constructor folds the filter once, while Contains and Occurrences fold the label on each call.
 * Occurrences folds only the stretch that the limit can reach.
 */
#include "FilterMatcher.h"

#include <QChar>

#include <algorithm>

namespace zelm {

char16_t FilterMatcher::Fold(char16_t unit, TCaseMode mode)
{
    switch (mode) {
    case TZelmSearchTreeview::AsciiFold:
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
    case TZelmSearchTreeview::UnicodeFold:
        // Qt's simple case folding, unit by unit: a surrogate stays as it is,
        // as the rebuild leaves it.
        if (QChar::isSurrogate(unit))
            return unit;
        return static_cast<char16_t>(QChar::toCaseFolded(char32_t{unit}));
    case TZelmSearchTreeview::MatchCase:
        break;
    }
    return unit;
}

FilterMatcher::FilterMatcher(const QString& filter, TCaseMode mode) : mode_(mode)
{
    // folded() reads mode_, so this runs after the initializer has set it.
    filter_ = folded(filter);
}

QString FilterMatcher::folded(QStringView text) const
{
    QString result(text.size(), Qt::Uninitialized);
    std::transform(text.begin(), text.end(), result.begin(),
                   [this](QChar unit) { return QChar(Fold(unit.unicode(), mode_)); });
    return result;
}

bool FilterMatcher::Contains(QStringView text) const
{
    if (filter_.isEmpty() || text.size() < filter_.size())
        return false;
    return folded(text).contains(filter_, Qt::CaseSensitive);
}

QList<TextRun> FilterMatcher::Occurrences(QStringView text, qsizetype limit) const
{
    QList<TextRun> runs;
    if (filter_.isEmpty() || limit <= 0)
        return runs;
    // Only what can reach into the first limit units is looked at.
    const qsizetype length = std::min(text.size(), limit + filter_.size() - 1);
    const QString label = folded(text.first(length));
    // Searching on from at + 1, not from the end of the hit, also finds overlapping occurrences.
    for (qsizetype at = label.indexOf(filter_); at >= 0 && at < limit; at = label.indexOf(filter_, at + 1)) {
        const qsizetype end = std::min(at + filter_.size(), limit);
        // With filter "aa", text "aaaa" and limit 3, the hits at 0, 1 and 2 end at 2, 3 and 3 and
        // merge into [0, 3). Runs that only touch merge too.
        if (!runs.isEmpty() && at <= runs.back().End)
            runs.back().End = end;
        else
            runs.append({at, end});
    }
    return runs;
}

} // namespace zelm
