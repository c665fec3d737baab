#include "SearchResultsDisplay.h"

#include "Application.h"
#include "QuorvelMain.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

using namespace zelm;

TMatchCountLabel::TMatchCountLabel(QLineEdit* box) : QLabel(box), box_(box)
{
    setObjectName(QStringLiteral("MatchCount"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setForegroundRole(QPalette::PlaceholderText);
    // The box's own: a click on the count goes to the text.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    box->installEventFilter(this);
    hide();
}

void TMatchCountLabel::ShowCount(int matchCount, bool searching)
{
    if (!searching || box_->text().isEmpty()) {
        clear();
        hide();
        box_->setTextMargins(0, 0, 0, 0);
        return;
    }
    setText(matchCount == 1 ? tr("1 match") : tr("%1 matches").arg(matchCount));
    place();
    show();
}

bool TMatchCountLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == box_ && event->type() == QEvent::Resize && isVisible())
        place();
    return false;
}

void TMatchCountLabel::place()
{
    // The clear button is the edit's trailing side widget; without one the
    // count ends at the frame.
    const int frame = box_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box_) + 2;
    int right = box_->width() - frame;
    for (const QToolButton* button : box_->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        right = std::min(right, button->geometry().left() - 1);
    const int width = fontMetrics().horizontalAdvance(text());
    setGeometry(right - width, 0, width, box_->height());
    box_->setTextMargins(0, 0, width + frame, 0);
}

void InstallSearchResultsDisplay(TFormSearchTreeview& window)
{
    TZelmSearchTreeview* tree = window.TV;
    QLineEdit* box = window.SearchBox;
    tree->SetHighlightMatches(true);
    tree->SetEmptyText(TFormSearchTreeview::tr("No matches"));
    tree->SetKeepCurrentOnClear(true);
    // Users of any language expect "über" to find "Übersicht".
    tree->SetCaseMode(TZelmSearchTreeview::UnicodeFold);

    box->setPlaceholderText(TFormSearchTreeview::tr("Search"));
    box->setClearButtonEnabled(true);
    auto* count = new TMatchCountLabel(box);
    QObject::connect(tree, &TZelmSearchTreeview::searchResultChanged, count,
                     [count, tree](int matchCount, int) { count->ShowCount(matchCount, tree->SearchMode()); });

    // A leaf reached from the keyboard is shown as a chosen one: named in the
    // status bar, and painted as chosen while the focus stays in the box.
    QObject::connect(tree, &TZelmSearchTreeview::matchSelected, &window,
                     Dispatched([&window, tree](const QModelIndex& index) {
                         tree->SetHideSelection(false);
                         window.TVLeafNodeChecked(tree, tree->NodeAt(index));
                     }));
}
