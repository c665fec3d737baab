#pragma once

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QList>
#include <QString>
#include <QStringView>

namespace zelm {

/// One run of a label's code units, [Start, End).
struct TextRun {
    qsizetype Start = 0;
    qsizetype End = 0;
    bool operator==(const TextRun&) const = default;
};

/// Where a filter occurs in item texts, compared as a case mode says. It
/// folds one code unit to one code unit, as the rebuild does, so a position
/// in the folded text is the same position in the label.
class FilterMatcher {
public:
    using TCaseMode = TZelmSearchTreeview::TCaseMode;

    FilterMatcher() = default;
    FilterMatcher(const QString& filter, TCaseMode mode);

    /// Whether there is no filter (nothing ever matches).
    bool IsEmpty() const noexcept { return filter_.isEmpty(); }

    /// Whether text contains the filter.
    bool Contains(QStringView text) const;
    /// The runs covered by occurrences of the filter (overlapping ones
    /// merged), in order, cut at limit units: an occurrence that starts
    /// before the limit shows up to it.
    QList<TextRun> Occurrences(QStringView text, qsizetype limit) const;

    /// A code unit folded as the mode says.
    static char16_t Fold(char16_t unit, TCaseMode mode);

private:
    QString folded(QStringView text) const;

    QString filter_; // folded
    TCaseMode mode_ = TZelmSearchTreeview::AsciiFold;
};

} // namespace zelm
