#pragma once

#include <QLabel>

class QLineEdit;
class TFormSearchTreeview;

/// The number of matches at the right end of a search box, left of its
/// clear button: "12 matches", "1 match", nothing while the box is empty or
/// the tree shows the whole outline (a load while the box holds text).
/// A child of the edit, so no control of the window moves; the edit's text
/// keeps clear of it.
class TMatchCountLabel : public QLabel {
    Q_OBJECT

public:
    explicit TMatchCountLabel(QLineEdit* box);

    /// Shows the count of the rebuild just made; searching: it was filtered.
    void ShowCount(int matchCount, bool searching);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Puts the label at the box's right end, left of the clear button.
    void place();

    QLineEdit* box_;
};

/// What the main window adds to the search, on top of its form: the tree
/// highlights the matches, says "No matches" in an empty result, keeps the
/// found item in the whole outline when the box is cleared and folds the
/// case of every language's letters; the box shows "Search" while empty,
/// Qt's clear button and the match count; F3 in the tree and Enter in the
/// box go from match to match, and the leaf reached is shown in status panel 1
/// as a clicked leaf is.
void InstallSearchResultsDisplay(TFormSearchTreeview& window);
