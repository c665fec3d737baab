#include "StatusBar.h"

#include <QApplication>
#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent)
{
    // An explicit font is not overridden by the window's.
    setFont(QApplication::font("QStatusBar"));
    setSizeGripEnabled(true);
}

void TStatusBar::SetPanels(const QList<int>& widths)
{
    for (QLabel* panel : panels_) {
        removeWidget(panel);
        delete panel;
    }
    panels_.clear();
    for (qsizetype i = 0; i < widths.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setTextFormat(Qt::PlainText);
        const bool last = i == widths.size() - 1;
        if (last) {
            // Neither the stored width nor a long text moves the bar's end.
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            panel->setMinimumWidth(0);
        } else {
            panel->setFixedWidth(widths[i]);
        }
        addWidget(panel, last ? 1 : 0);
        panels_ << panel;
    }
}

QLabel* TStatusBar::Panel(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index] : nullptr;
}
