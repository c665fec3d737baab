// TZelmSearchTreeview's search results: the properties and functions that
// show what a search found. The work is SearchResults'.

#include "SearchTreeviewPrivate.h"

namespace zelm {

// Passes the search result properties and queries straight to d->results and keeps no state of its
// own. Setters hand their value on unchanged and getters read it back from there, so a check or a
// default belongs in that object. The two selecting functions share a single SelectMatch,
// differing only in its bool.
bool TZelmSearchTreeview::HighlightMatches() const noexcept
{
    return d->results.HighlightMatches();
}

void TZelmSearchTreeview::SetHighlightMatches(bool highlight)
{
    d->results.SetHighlightMatches(highlight);
}

QString TZelmSearchTreeview::EmptyText() const
{
    return d->results.EmptyText();
}

void TZelmSearchTreeview::SetEmptyText(const QString& text)
{
    d->results.SetEmptyText(text);
}

bool TZelmSearchTreeview::KeepCurrentOnClear() const noexcept
{
    return d->results.KeepCurrentOnClear();
}

void TZelmSearchTreeview::SetKeepCurrentOnClear(bool keep)
{
    d->results.SetKeepCurrentOnClear(keep);
}

TZelmSearchTreeview::TCaseMode TZelmSearchTreeview::CaseMode() const noexcept
{
    return d->results.CaseMode();
}

void TZelmSearchTreeview::SetCaseMode(TCaseMode mode)
{
    d->results.SetCaseMode(mode);
}

int TZelmSearchTreeview::MatchCount() const noexcept
{
    return d->results.MatchCount();
}

int TZelmSearchTreeview::ShownCount() const noexcept
{
    return d->results.ShownCount();
}

// True asks SelectMatch for the next match and false for the previous one; its own result is the
// return value.
bool TZelmSearchTreeview::SelectNextMatch()
{
    return d->results.SelectMatch(true);
}

bool TZelmSearchTreeview::SelectPreviousMatch()
{
    return d->results.SelectMatch(false);
}

} // namespace zelm
