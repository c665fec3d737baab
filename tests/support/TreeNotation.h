#pragma once

// The tree notation the suites compare trees in: the top-level nodes
// separated by ',', each followed by its children in parentheses:
// "Colors(Red,Green),Fruits(Apple)". With Marks::Expanded an expanded node
// that has children carries '+' after its text: "Colors+(Red)". A node with
// an empty text shows as nothing: "Tools,(Hammer)". The outline core's tree
// and the widget's tree render alike, every node whether shown or not.

#include <Zelm/OutlineCore/OutlineTree.h>
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QString>

namespace support {

enum class Marks { None, Expanded };

/// The core's tree in tree notation.
QString RenderTree(const zelm::OutlineTree& tree, Marks marks = Marks::None);
/// The widget's tree in tree notation.
QString RenderTree(const zelm::TZelmSearchTreeview& tree, Marks marks = Marks::None);
/// The tree a fresh widget shows for an outline file.
QString RenderFile(const QString& path);

/// The outline, in outline notation, whose whole tree is the given tree
/// notation (marks are not allowed): "A(b)" is "0:A;1:b".
QString OutlineOfTree(const QString& treeNotation);

/// The first node, in pre-order, whose text is text: zelm::NoNode, or an
/// invalid handle, when there is none.
zelm::NodeId FindNode(const zelm::OutlineTree& tree, const QString& text);
zelm::TTreeNode FindNode(const zelm::TZelmSearchTreeview& tree, const QString& text);

} // namespace support
