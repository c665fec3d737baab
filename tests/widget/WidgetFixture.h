#pragma once

#include <Zelm/OutlineCore/Exceptions.h>
#include "OutlineItemModel.h"
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace zelm;

namespace fixture {

/// Writes an outline given as "level:text" lines joined by ';' (each level is
/// that many tabs) as a UTF-16LE file with CR LF line ends.
inline QString writeOutline(const QTemporaryDir& dir, const QString& name, const QString& outline)
{
    QString text;
    if (!outline.isEmpty()) {
        for (const QString& line : outline.split(u';')) {
            const qsizetype colon = line.indexOf(u':');
            text += QString(line.left(colon).toInt(), u'\t') + line.mid(colon + 1) + QStringLiteral("\r\n");
        }
    }
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return path;
}

/// Nodes as "Text(Child,Child),Text"; with marks, expanded nodes get "+".
inline QString render(const TTreeNode& node, bool marks);

inline QString renderChildren(const TZelmSearchTreeview& tree, const TTreeNode& parent, bool marks)
{
    QStringList parts;
    const int count = parent.IsValid() ? parent.Count() : tree.TopLevelCount();
    for (int i = 0; i < count; ++i)
        parts << render(parent.IsValid() ? parent.Item(i) : tree.TopLevelNode(i), marks);
    return parts.join(u',');
}

inline QString render(const TTreeNode& node, bool marks)
{
    QString part = node.Text();
    if (marks && node.Expanded() && node.HasChildren())
        part += u'+';
    if (node.HasChildren())
        part += u'(' + renderChildren(*node.TreeView(), node, marks) + u')';
    return part;
}

/// The whole tree in that notation.
inline QString render(const TZelmSearchTreeview& tree, bool marks = false)
{
    return renderChildren(tree, TTreeNode(), marks);
}

/// The shown rows' texts, top to bottom.
inline QStringList rows(const TZelmSearchTreeview& tree)
{
    QStringList texts;
    for (int row = 0; row < tree.model()->rowCount(); ++row)
        texts << tree.model()->index(row, 0).data().toString();
    return texts;
}

/// The first node, in pre-order, whose text is text.
inline TTreeNode findNode(const TZelmSearchTreeview& tree, const QString& text, const TTreeNode& parent = {})
{
    const int count = parent.IsValid() ? parent.Count() : tree.TopLevelCount();
    for (int i = 0; i < count; ++i) {
        const TTreeNode node = parent.IsValid() ? parent.Item(i) : tree.TopLevelNode(i);
        if (node.Text() == text)
            return node;
        if (const TTreeNode below = findNode(tree, text, node); below.IsValid())
            return below;
    }
    return {};
}

/// The row of that node (invalid while it is hidden).
inline QModelIndex find(const TZelmSearchTreeview& tree, const QString& text)
{
    return findNode(tree, text).Index();
}

/// The bytes of a file, or "<missing>".
inline QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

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
        tree->LoadFromFile(writeOutline(dir, "a.txt", outline));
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
    TTreeNode node(const QString& text) const { return findNode(*tree, text); }

    QTemporaryDir dir;
    QWidget window;
    QLineEdit* edit;
    TZelmSearchTreeview* tree;
};

} // namespace fixture
