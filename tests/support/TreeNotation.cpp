/*
 * Converts trees to tree notation, finds nodes by text, and turns tree notation into outline
 * notation. Small overloads hide how the core's tree and the widget's tree differ, so one
 * recursive template, Walk, renders and searches both. The opposite direction is a recursive
 * descent reader that emits one outline line per node, with the nesting depth as its level. Both
 * directions go in pre-order, which is what lets an outline and its tree be compared as strings.
 */
#include "TreeNotation.h"

#include "Text.h"

#include <QStringList>

namespace support {

namespace {

// How each tree is walked: a parent's children (the top level for an
// invalid parent), a node's text, whether it has children and is expanded.
QList<zelm::NodeId> Children(const zelm::OutlineTree& tree, zelm::NodeId parent)
{
    QList<zelm::NodeId> children;
    for (std::size_t row = 0; row < tree.ChildCount(parent); ++row)
        children << tree.Child(parent, row);
    return children;
}
QString TextOf(const zelm::OutlineTree& tree, zelm::NodeId node) { return Q(tree.Text(node)); }
bool HasChildren(const zelm::OutlineTree& tree, zelm::NodeId node) { return tree.HasChildren(node); }
bool IsExpanded(const zelm::OutlineTree& tree, zelm::NodeId node) { return tree.Expanded(node); }

QList<zelm::TTreeNode> Children(const zelm::TZelmSearchTreeview& tree, const zelm::TTreeNode& parent)
{
    QList<zelm::TTreeNode> children;
    // An invalid handle stands for the top level, which the widget lists through calls of its own,
    // so both the count and the items have to switch on it.
    const int count = parent.IsValid() ? parent.Count() : tree.TopLevelCount();
    for (int i = 0; i < count; ++i)
        children << (parent.IsValid() ? parent.Item(i) : tree.TopLevelNode(i));
    return children;
}
QString TextOf(const zelm::TZelmSearchTreeview&, const zelm::TTreeNode& node) { return node.Text(); }
bool HasChildren(const zelm::TZelmSearchTreeview&, const zelm::TTreeNode& node) { return node.HasChildren(); }
bool IsExpanded(const zelm::TZelmSearchTreeview&, const zelm::TTreeNode& node) { return node.Expanded(); }

// One walk for both trees.
template <typename Tree, typename Node>
struct Walk {
    // Held by reference: the tree must outlive the walk, which the callers below ensure by using
    // each walk within one expression.
    const Tree& tree;
    Marks marks;

    QString Render(const Node& parent) const
    {
        QStringList parts;
        for (const Node& node : Children(tree, parent)) {
            QString part = TextOf(tree, node);
            const bool hasChildren = HasChildren(tree, node);
            // The mark needs children as well, so a leaf that reports itself expanded still
            // renders bare.
            if (marks == Marks::Expanded && hasChildren && IsExpanded(tree, node))
                part += u'+';
            // A leaf gets no parentheses. An expanded A with the leaf b becomes "A", then "A+",
            // then "A+(b)".
            if (hasChildren)
                part += u'(' + Render(node) + u')';
            // Added even when empty, so that the join keeps the comma of a node without text.
            parts << part;
        }
        return parts.join(u',');
    }

    // Leaves found untouched when nothing matches, so the caller's initial value is the "not
    // found" answer.
    bool Find(const Node& parent, const QString& text, Node& found) const
    {
        for (const Node& node : Children(tree, parent)) {
            if (TextOf(tree, node) == text) {
                found = node;
                return true;
            }
            // The subtree is searched before the next sibling; this makes the first match the
            // first in pre-order.
            if (Find(node, text, found))
                return true;
        }
        return false;
    }
};

using CoreWalk = Walk<zelm::OutlineTree, zelm::NodeId>;
using WidgetWalk = Walk<zelm::TZelmSearchTreeview, zelm::TTreeNode>;

} // namespace

QString RenderTree(const zelm::OutlineTree& tree, Marks marks)
{
    return CoreWalk{tree, marks}.Render(zelm::NoNode);
}

QString RenderTree(const zelm::TZelmSearchTreeview& tree, Marks marks)
{
    return WidgetWalk{tree, marks}.Render(zelm::TTreeNode());
}

QString RenderFile(const QString& path)
{
    zelm::TZelmSearchTreeview tree;
    tree.LoadFromFile(path);
    return RenderTree(tree);
}

namespace {

// Reads tree notation: list := node (',' node)*, node := text ['(' list ')'].
class TreeNotationReader {
public:
    explicit TreeNotationReader(const QString& notation) : notation_(notation) {}

    QString Outline()
    {
        // Empty notation means no nodes. List would read it as one node with an empty text and
        // give "0:".
        if (!notation_.isEmpty()) {
            List(0);
            // List stops at the first character it cannot use, so leftovers are an error: "A)"
            // stops at 1 of 2, and "A(b)c" stops at the c.
            if (at_ != notation_.size())
                Fail();
        }
        return lines_.join(u';');
    }

private:
    void List(int depth)
    {
        // At least one node is always read, so "A,b" gives two nodes and "A(,b)" gives A an empty
        // first child.
        Node(depth);
        while (Take(u','))
            Node(depth);
    }

    void Node(int depth)
    {
        const qsizetype begin = at_;
        // A text runs up to the next parenthesis or comma and may be empty. A '+' is not special
        // and would stay in the text.
        while (at_ < notation_.size() && !QStringView(u"(),").contains(notation_[at_]))
            ++at_;
        // The parent's line goes in before its children are read, as the outline's order requires.
        lines_ << QString::number(depth) + u':' + notation_.mid(begin, at_ - begin);
        if (Take(u'(')) {
            List(depth + 1);
            if (!Take(u')'))
                Fail();
        }
    }

    bool Take(QChar c)
    {
        // The bounds test comes first, so the end of the notation is simply "not taken".
        if (at_ < notation_.size() && notation_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    [[noreturn]] void Fail() const { qFatal("bad tree notation \"%s\"", qPrintable(notation_)); }

    // A reference, not a copy: the string must outlive the reader.
    const QString& notation_;
    qsizetype at_ = 0;
    QStringList lines_;
};

} // namespace

QString OutlineOfTree(const QString& treeNotation)
{
    return TreeNotationReader(treeNotation).Outline();
}

zelm::NodeId FindNode(const zelm::OutlineTree& tree, const QString& text)
{
    zelm::NodeId found = zelm::NoNode;
    CoreWalk{tree, Marks::None}.Find(zelm::NoNode, text, found);
    return found;
}

zelm::TTreeNode FindNode(const zelm::TZelmSearchTreeview& tree, const QString& text)
{
    zelm::TTreeNode found;
    WidgetWalk{tree, Marks::None}.Find(zelm::TTreeNode(), text, found);
    return found;
}

} // namespace support
