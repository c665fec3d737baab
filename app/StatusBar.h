#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

/// A status bar of plain text panels side by side, with a size grip at its
/// right end. Every panel has its own width except the last, which reaches
/// to the grip whatever its width. The bar uses the system's status-bar font,
/// not the window's.
class TStatusBar : public QStatusBar {
    Q_OBJECT

public:
    /// A bar without panels.
    explicit TStatusBar(QWidget* parent = nullptr);

    /// Replaces the panels by empty ones of these widths, in pixels.
    void SetPanels(const QList<int>& widths);

    /// The number of panels.
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    /// The label of a panel, or null.
    QLabel* Panel(int index) const;

private:
    QList<QLabel*> panels_;
};
