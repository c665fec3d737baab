#pragma once

#include <Zelm/OutlineCore/Exceptions.h>
#include "SearchTreeviewPrivate.h"
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include "support/OutlineNotation.h"
#include "support/SampleOutlines.h"
#include "support/TestFiles.h"
#include "support/Text.h"
#include "support/TreeNotation.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace zelm;

// Helpers for the widget suites, on top of the shared notation
// (tests/support): the model's rows and a window holding the tree.
namespace fixture {

using namespace support;

/// The shown rows' indexes, top to bottom, as the view lists them.
inline QModelIndexList shownIndexes(const TZelmSearchTreeview& tree)
{
    QModelIndexList shown;
    for (QModelIndex index = tree.model()->index(0, 0); index.isValid(); index = tree.indexBelow(index))
        shown << index;
    return shown;
}

/// The shown rows' texts, top to bottom.
inline QStringList rows(const TZelmSearchTreeview& tree)
{
    QStringList texts;
    for (const QModelIndex& index : shownIndexes(tree))
        texts << index.data().toString();
    return texts;
}

/// The index on a shown row, or invalid.
inline QModelIndex shownRow(const TZelmSearchTreeview& tree, int row)
{
    return TZelmSearchTreeviewPrivate::get(&tree)->indexOnRow(row);
}

/// The node's index in the model.
inline QModelIndex find(const TZelmSearchTreeview& tree, const QString& text)
{
    return FindNode(tree, text).Index();
}

/// A tree loaded from an outline file in a temporary folder of its own,
/// which the test may use for further files.
struct LoadedTree {
    explicit LoadedTree(const QString& outline, const QString& name = QStringLiteral("in.txt"))
    {
        tree.LoadFromFile(WriteOutline(dir, name, outline));
    }
    /// A path in the folder.
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    TZelmSearchTreeview tree;
};

/// A window with an edit above a tree holding outline. Show() puts it on
/// screen with the focus in the edit, so the tree starts unfocused.
struct TreeWindow {
    TreeWindow(const QString& outline, QSize size)
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new QLineEdit;
        tree = new TZelmSearchTreeview;
        layout->addWidget(edit);
        layout->addWidget(tree);
        tree->LoadFromFile(WriteOutline(dir, QStringLiteral("a.txt"), outline));
        window.resize(size);
    }

    void Show()
    {
        window.show();
        edit->setFocus();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not exposed");
    }

    QModelIndex index(const QString& text) const { return find(*tree, text); }
    TTreeNode node(const QString& text) const { return FindNode(*tree, text); }

    QTemporaryDir dir;
    QWidget window;
    QLineEdit* edit;
    TZelmSearchTreeview* tree;
};

/// Lets the posted repaints run.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

/// The viewport as the window's backing store holds it: what the last
/// repaints, partial ones included, left on screen.
inline QImage onScreen(QWidget& window, QWidget* viewport)
{
    const QPoint at = viewport->mapTo(&window, QPoint(0, 0));
    return window.screen()
        ->grabWindow(window.winId(), at.x(), at.y(), viewport->width(), viewport->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

/// How many of the viewport's pixels on screen a whole repaint changes:
/// none when the partial repaints (a scroll's uncovered strip) painted what
/// a whole repaint paints.
inline int pixelsAWholeRepaintChanges(QWidget& window, QWidget* viewport)
{
    const QImage shown = onScreen(window, viewport);
    viewport->update();
    settle();
    const QImage repainted = onScreen(window, viewport);
    int differ = 0;
    for (int y = 0; y < repainted.height(); ++y)
        for (int x = 0; x < repainted.width(); ++x)
            differ += shown.pixel(x, y) != repainted.pixel(x, y);
    return differ;
}

} // namespace fixture
