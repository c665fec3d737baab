#pragma once

// A plain QTreeView over a QStandardItemModel holding the same outline as a
// TZelmSearchTreeview, set up alike (size, style, font, direction, selection
// mode, expanded nodes), for the suites that hold the widget against what
// QTreeView itself does.

#include "WidgetFixture.h"

#include <QHelpEvent>
#include <QStandardItemModel>
#include <QToolTip>
#include <QTreeView>

#include <climits>
#include <utility>

namespace fixture {

struct PlainTree {
    /// The tree's outline and settings; shown at once unless show is false.
    explicit PlainTree(const TZelmSearchTreeview& tree, bool show = true)
    {
        fill(tree, TTreeNode(), model.invisibleRootItem());
        view.setModel(&model);
        view.setHeaderHidden(true);
        view.setUniformRowHeights(true);
        view.setSelectionMode(tree.selectionMode());
        view.setFocusPolicy(Qt::TabFocus);
        view.setStyle(tree.style());
        view.setFont(tree.font());
        view.setLayoutDirection(tree.layoutDirection());
        view.setIndentation(tree.indentation());
        view.setRootIsDecorated(tree.rootIsDecorated());
        view.setHorizontalScrollMode(tree.horizontalScrollMode());
        view.setVerticalScrollMode(tree.verticalScrollMode());
        view.resize(tree.size());
        expandLike(tree, TTreeNode(), QModelIndex());
        if (show) {
            view.show();
            if (!QTest::qWaitForWindowExposed(&view))
                qFatal("plain view not exposed");
        }
    }

    /// The item with a text (the outlines' texts are unique).
    QModelIndex find(const QString& text) const
    {
        return model.match(model.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    }

    /// The shown rows' texts, top to bottom, as QTreeView lists them.
    QStringList rows() const
    {
        QStringList texts;
        for (QModelIndex index = model.index(0, 0); index.isValid(); index = view.indexBelow(index))
            texts << index.data().toString();
        return texts;
    }

    /// The whole tree in tree notation, '+' after each expanded parent, as
    /// RenderTree(tree, Marks::Expanded) writes the widget's.
    QString render(const QModelIndex& parent = {}) const
    {
        QStringList parts;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            QString part = index.data().toString();
            if (model.hasChildren(index)) {
                if (view.isExpanded(index))
                    part += u'+';
                part += u'(' + render(index) + u')';
            }
            parts << part;
        }
        return parts.join(u',');
    }

    QStandardItemModel model;
    QTreeView view;

private:
    void fill(const TZelmSearchTreeview& tree, const TTreeNode& parent, QStandardItem* item)
    {
        const int count = parent.IsValid() ? parent.Count() : tree.TopLevelCount();
        for (int i = 0; i < count; ++i) {
            const TTreeNode node = parent.IsValid() ? parent.Item(i) : tree.TopLevelNode(i);
            auto* child = new QStandardItem(node.Text());
            child->setEditable(false);
            item->appendRow(child);
            fill(tree, node, child);
        }
    }

    void expandLike(const TZelmSearchTreeview& tree, const TTreeNode& parent, const QModelIndex& index)
    {
        const int count = parent.IsValid() ? parent.Count() : tree.TopLevelCount();
        for (int i = 0; i < count; ++i) {
            const TTreeNode node = parent.IsValid() ? parent.Item(i) : tree.TopLevelNode(i);
            const QModelIndex child = model.index(i, 0, index);
            view.setExpanded(child, node.Expanded() && node.HasChildren());
            expandLike(tree, node, child);
        }
    }
};

/// The texts of indexes, sorted.
inline QStringList textsOf(const QModelIndexList& indexes)
{
    QStringList texts;
    for (const QModelIndex& index : indexes)
        texts << index.data().toString();
    texts.sort();
    return texts;
}

/// The tool tip shown after a help event at a point of a view's viewport.
inline QString tipAt(QAbstractItemView& view, QPoint at)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &help);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

/// The pixels of a widget's viewport as painted, in device-independent pixels.
inline QImage viewportImage(const QAbstractItemView& view)
{
    QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

/// The x range of the pixels inside area that differ from background, or an
/// empty range (first > last) when there are none.
inline std::pair<int, int> inkRange(const QImage& image, const QRect& area, QRgb background)
{
    int first = INT_MAX;
    int last = INT_MIN;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

/// How many pixels inside area differ from colour.
inline int countUnlike(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF);
    return count;
}

} // namespace fixture
