/*
 * Holds an outline as a tree in one of two forms: node arrays grown by AddChild, or a kept list of
 * lines taken over whole, where node ids are pre-order positions and the levels alone give the
 * shape. In the kept form, parents, rows and children are found by scanning levels, stepping over
 * blocks whose lowest level rules them out. The 4096th such walk builds a child index instead.
 * Const queries fill these caches, so even readers share changing state, and a change to the kept
 * nodes has to drop them through freeIndexes. Adding a node by hand turns the kept form into
 * arrays.
 */
#include <Zelm/OutlineCore/OutlineTree.h>

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

namespace zelm {

// Grows but does not preserve: when it returns true the old contents are gone and the new values
// are uninitialised, so the caller has to write before reading.
bool LineBuffer::Reserve(std::size_t count)
{
    if (count <= capacity_)
        return false;
    // The old block is released first, so the two are not held at once. With capacity_ at 0, an
    // allocation that throws leaves a consistent empty buffer.
    data_.reset();
    capacity_ = 0;
    data_ = std::make_unique_for_overwrite<std::uint32_t[]>(count);
    capacity_ = count;
    return true;
}

// Adds the lines one at a time through AddChild, finding each parent from the node added just
// before. The climb handles equal and shallower lines, so a level may rise by at most one from
// line to line.
void TreeBuilder::AddLines(KeptLines lines)
{
    const OutlineLines& source = *lines.Source;
    NodeId last = NoNode;
    for (std::size_t node = 0; node < lines.Count; ++node) {
        const std::size_t line = lines.LineOf(node);
        // The first node has nothing to hang from, so it counts as level 0 however deep its line
        // is.
        const std::size_t level = node == 0 ? 0 : source.Level(line);
        NodeId parent = NoNode;
        if (last != NoNode) {
            const std::size_t lastLevel = Level(last);
            if (lastLevel == level) {
                parent = Parent(last);
            } else if (lastLevel + 1 == level) {
                parent = last;
            } else {
                // For levels 0, 1, 2, 1 the last line climbs from node 2 to node 1, which is at
                // its own level, and so gets node 0 as parent.
                NodeId sibling = Parent(last);
                while (Level(sibling) > level)
                    sibling = Parent(sibling);
                parent = Parent(sibling);
            }
        }
        last = AddChild(parent, source.ItemText(line));
    }
}

// Drops everything derived from the node levels. The vectors are cleared, not shrunk, so the next
// build can reuse their storage.
void OutlineTree::freeIndexes()
{
    childBegin_.clear();
    childList_.clear();
    keptParent_.clear();
    childIndexValid_ = false;
    keptTopLevel_.clear();
    keptTopLevelValid_ = false;
    smallBlockLow_.clear();
    largeBlockLow_.clear();
    // Being empty is what tells levelBlock to size all the block arrays again for the new node
    // count.
    largeBlockMade_.clear();
    smallBlockLowCount_.clear();
    largeBlockLowCount_.clear();
    // A changed tree has to reach the walk limit afresh before an index is built for it.
    walks_ = 0;
}

void OutlineTree::Clear()
{
    // The larger buffer is set aside for TakeLineBuffer. This has to come before lines_ is reset,
    // which would free it.
    if (lines_.Buffer.Capacity() > spare_.Capacity())
        spare_ = std::move(lines_.Buffer);
    kept_ = false;
    lines_ = KeptLines();
    nodes_.clear();
    topLevel_.clear();
    expanded_.clear();
    expandedCount_ = 0;
    allExpanded_ = false;
    idsInPreOrder_ = true;
    lastPath_.clear();
    levelZeroNode_ = 0;
    sorted_ = false;
    freeIndexes();
}

void OutlineTree::AddLines(KeptLines lines)
{
    // A class derived from this one may watch each node as it comes.
    if (typeid(*this) != typeid(OutlineTree) || kept_ || !nodes_.empty()) {
        // If the tree is kept, the first AddChild moves its nodes into arrays, and the new ones
        // follow them.
        TreeBuilder::AddLines(std::move(lines));
        return;
    }
    // NoNode is itself an id value, so real ids have to stay below it. The test comes before any
    // member changes, so a throw leaves the tree as it was.
    if (lines.Count >= NoNode)
        throw std::length_error("outline tree: too many nodes");
    lines_ = std::move(lines);
    kept_ = true;
    allExpanded_ = false;
    levelZeroNode_ = 0;
    sorted_ = false;
    freeIndexes();
}

// Ownership of the buffer Clear set aside passes to the caller, who can fill it for the next
// rebuild.
LineBuffer OutlineTree::TakeLineBuffer()
{
    return std::move(spare_);
}

NodeId OutlineTree::AddChild(NodeId parent, std::u16string_view text)
{
    if (kept_) {
        // A node added by hand after a rebuild: carry the rebuilt nodes over
        // into node arrays first, with their expanded states.
        const KeptLines lines = std::move(lines_);
        // These copies are taken before Clear wipes the members. Clear also resets kept_, so the
        // AddChild calls in the loop below go straight to the array part.
        const std::vector<bool> expanded = std::move(expanded_);
        const bool all = allExpanded_;
        const std::size_t levelZeroNode = levelZeroNode_;
        Clear();
        std::vector<NodeId> path;
        for (std::size_t node = 0; node < lines.Count; ++node) {
            const std::size_t line = lines.LineOf(node);
            // One node counts as level 0 whatever its line says; sorting can move it away from
            // position 0, hence the saved id.
            const std::size_t level = node == levelZeroNode ? 0 : lines.Source->Level(line);
            // Cuts the path back to the node's ancestors. With levels 0, 1, 1 the third node
            // leaves just node 0 on it, which is its parent.
            path.resize(level);
            path.push_back(AddChild(level == 0 ? NoNode : path[level - 1], lines.Source->ItemText(line)));
        }
        // This waits until the nodes are in, because AddChild on a fully expanded tree would turn
        // the flag into one bit per node.
        if (all)
            FullExpand();
        // AddChild numbers the nodes in their kept order, so ids are unchanged and the old bits
        // apply directly.
        for (std::size_t node = 0; !all && node < expanded.size(); ++node) {
            if (expanded[node])
                SetExpanded(static_cast<NodeId>(node), true);
        }
    }
    if (nodes_.size() >= NoNode)
        throw std::length_error("outline tree: too many nodes");
    std::uint32_t row;
    std::uint32_t level;
    if (parent == NoNode) {
        row = static_cast<std::uint32_t>(topLevel_.size());
        topLevel_.push_back(static_cast<NodeId>(nodes_.size()));
        level = 0;
    } else {
        // The reference is finished with before the push_back below, which may move the nodes.
        Node& p = nodes_[parent];
        row = p.childCount++;
        level = p.level + 1;
    }
    if (idsInPreOrder_) {
        // Pre-order holds while the parent is on the path to the last node.
        if (parent != NoNode && (level > lastPath_.size() || lastPath_[level - 1] != parent))
            idsInPreOrder_ = false;
        // With path 0, 1, 2, a new node 3 under node 1 makes the path 0, 1, 3. A later child of
        // node 2 then finds 3 at that level, and pre-order is lost until Clear.
        lastPath_.resize(level);
        lastPath_.push_back(static_cast<NodeId>(nodes_.size()));
    }
    nodes_.push_back({text, parent, row, level, 0});
    // An empty vector means no explicit states, so it needs no entry for a collapsed node.
    if (!expanded_.empty())
        expanded_.push_back(false);
    // The new node comes collapsed, so the flag no longer fits. Adding a fourth node gives three
    // set bits, one clear bit and a count of 3.
    if (allExpanded_) {
        expanded_.assign(nodes_.size() - 1, true);
        expanded_.push_back(false);
        expandedCount_ = nodes_.size() - 1;
        allExpanded_ = false;
    }
    childIndexValid_ = false;
    return static_cast<NodeId>(nodes_.size() - 1);
}

// One flag stands for all nodes, at no cost per node. expandedCount_ is 0 meanwhile, so code that
// reads the count has to look at allExpanded_ first.
void OutlineTree::FullExpand()
{
    expanded_.clear();
    expanded_.shrink_to_fit();
    expandedCount_ = 0;
    allExpanded_ = true;
}

void OutlineTree::SetExpanded(NodeId node, bool expanded)
{
    // Besides saving work, this keeps the count right: the steps below assume that the state
    // really changes.
    if (Expanded(node) == expanded)
        return;
    if (allExpanded_) {
        expanded_.assign(NodeCount(), true);
        expandedCount_ = NodeCount();
        allExpanded_ = false;
    }
    // The vector may be shorter than the tree; the entries it lacks stand for collapsed nodes.
    if (expanded_.size() < NodeCount())
        expanded_.resize(NodeCount(), false);
    expanded_[node] = expanded;
    if (expanded)
        ++expandedCount_;
    else
        --expandedCount_;
}

NodeId OutlineTree::Parent(NodeId node) const
{
    if (!kept_)
        return nodes_[node].parent;
    const std::size_t level = keptLevel(node);
    if (level == 0)
        return NoNode;
    // keptParent_ is filled along with the child index, so it can be read just while that index is
    // valid.
    if (childIndexValid_)
        return keptParent_[node];
    return static_cast<NodeId>(lastAtMost(node, level - 1)); // in pre-order: the last node one level up
}

bool OutlineTree::HasNextSibling(NodeId node) const
{
    if (!kept_) {
        const NodeId parent = nodes_[node].parent;
        return std::size_t{nodes_[node].row} + 1 < (parent == NoNode ? topLevel_.size() : nodes_[parent].childCount);
    }
    // The subtree ends at the first node no deeper than this one: a sibling
    // when it is as deep.
    const std::size_t level = keptLevel(node);
    // With levels 0, 1, 2, 1, node 1 finds node 3 at its own level, a sibling. Node 3 finds
    // nothing and gets lines_.Count, so it has none.
    const std::size_t next = firstAtMost(node, level);
    return next < lines_.Count && keptLevel(next) == level;
}

// Records, for each small block in one large block and for the large block itself, the lowest
// level and how many nodes have it. Searches need the level to skip a block, and child counting
// needs the number too. The large size has to be a multiple of the small one.
void OutlineTree::levelBlock(std::size_t large) const
{
    // Made when a search first passes this way: a view asks about the rows
    // it paints, so only the blocks around them are ever made.
    if (largeBlockMade_.empty()) {
        // Rounded up, so that a shorter last block has an entry too.
        largeBlockLow_.assign((lines_.Count + largeBlock - 1) / largeBlock, 0);
        largeBlockMade_.assign(largeBlockLow_.size(), 0);
        largeBlockLowCount_.assign(largeBlockLow_.size(), 0);
        smallBlockLow_.assign((lines_.Count + smallBlock - 1) / smallBlock, 0);
        smallBlockLowCount_.assign(smallBlockLow_.size(), 0);
    }
    if (largeBlockMade_[large] != 0)
        return;
    const std::size_t end = std::min(lines_.Count, (large + 1) * largeBlock);
    std::uint32_t lowest = UINT32_MAX;
    std::size_t lowestCount = 0;
    for (std::size_t block = large * largeBlock; block < end; block += smallBlock) {
        std::uint32_t low = UINT32_MAX;
        std::size_t lowCount = 0;
        for (std::size_t node = block; node < std::min(end, block + smallBlock); ++node) {
            const auto level = static_cast<std::uint32_t>(std::min<std::size_t>(keptLevel(node), UINT32_MAX));
            // A new low restarts the count: levels 3, 2, 2, 4 end with low 2 and count 2.
            if (level < low) {
                low = level;
                lowCount = 0;
            }
            lowCount += level == low ? 1 : 0;
        }
        smallBlockLow_[block / smallBlock] = low;
        // The narrow types limit the block sizes: a small block may hold at most 255 nodes and a
        // large one 65535, or a count would wrap.
        smallBlockLowCount_[block / smallBlock] = static_cast<std::uint8_t>(lowCount);
        if (low < lowest) {
            lowest = low;
            lowestCount = 0;
        }
        // Small blocks that share the lowest level add up: (2, 3 nodes), (1, 2 nodes) and (1, 4
        // nodes) give low 1 with 6 nodes.
        lowestCount += low == lowest ? lowCount : 0;
    }
    largeBlockLow_[large] = lowest;
    largeBlockLowCount_[large] = static_cast<std::uint16_t>(lowestCount);
    largeBlockMade_[large] = 1;
}

// Searches backwards for the nearest earlier node at `level` or shallower, and gives NoNode when
// there is none.
std::size_t OutlineTree::lastAtMost(std::size_t node, std::size_t level) const
{
    std::size_t at = node; // looking at the nodes before `at`
    while (at > 0) {
        // The block ending at `at` has to be summarised before its low is read. If small blocks
        // had 4 nodes, 8 would look at entry 1, nodes 4 to 7.
        if (at % smallBlock == 0)
            levelBlock((at - 1) / largeBlock);
        // A lowest level deeper than `level` means that no node in the block can match. The large
        // block is tried first because it saves more steps.
        if (at % largeBlock == 0 && largeBlockLow_[at / largeBlock - 1] > level) {
            at -= largeBlock;
        } else if (at % smallBlock == 0 && smallBlockLow_[at / smallBlock - 1] > level) {
            at -= smallBlock;
        } else if (keptLevel(--at) <= level) {
            return at;
        }
    }
    return NoNode;
}

std::size_t OutlineTree::firstAtMost(std::size_t node, std::size_t level) const
{
    const std::size_t count = lines_.Count;
    std::size_t at = node + 1;
    while (at < count) {
        if (at % smallBlock == 0)
            levelBlock(at / largeBlock);
        if (at % largeBlock == 0 && largeBlockLow_[at / largeBlock] > level) {
            at += largeBlock;
        } else if (at % smallBlock == 0 && smallBlockLow_[at / smallBlock] > level) {
            at += smallBlock;
        } else if (keptLevel(at) <= level) {
            return at;
        } else {
            ++at;
        }
    }
    // Skipping a short last block can carry `at` past the end, so the count itself is returned.
    return count;
}

std::size_t OutlineTree::ChildCount(NodeId node) const
{
    if (!kept_)
        return node == NoNode ? topLevel_.size() : nodes_[node].childCount;
    if (node == NoNode) {
        if (!keptTopLevelValid_)
            listKeptTopLevel();
        if (!lines_.Listed) {
            const std::vector<std::uint32_t>& top = lines_.Source->TopLevelLines();
            const bool firstIndented = lines_.Count != 0 && (top.empty() || top.front() != 0);
            return (firstIndented ? 1 : 0)
                + static_cast<std::size_t>(std::lower_bound(top.begin(), top.end(), lines_.Count) - top.begin());
        }
        return keptTopLevel_.size();
    }
    if (!HasChildren(node))
        return 0;
    // childIndexPays may build the index as it answers, which is why the read of childBegin_ below
    // is valid either way.
    if (!childIndexValid_ && !childIndexPays()) {
        std::size_t count = 0;
        // No child has row SIZE_MAX, so the walk passes all the children and leaves their number
        // in count.
        keptChild(node, SIZE_MAX, &count);
        return count;
    }
    return childBegin_[node + 1] - childBegin_[node];
}

// The row has to exist, since the array reads are unchecked; ChildAt is the form that accepts a
// row past the end.
NodeId OutlineTree::Child(NodeId node, std::size_t row) const
{
    if (node == NoNode) {
        if (!kept_)
            return topLevel_[row];
        if (!lines_.Listed) {
            const std::vector<std::uint32_t>& top = lines_.Source->TopLevelLines();
            const bool firstIndented = top.empty() || top.front() != 0;
            if (firstIndented)
                return row == 0 ? NodeId{0} : top[row - 1];
            return top[row];
        }
        if (!keptTopLevelValid_)
            listKeptTopLevel();
        return keptTopLevel_[row];
    }
    if (kept_ && row == 0) // in pre-order the first child follows its parent
        return node + 1;
    if (kept_ && !childIndexValid_ && !childIndexPays())
        return keptChild(node, row, nullptr);
    if (!childIndexValid_)
        kept_ ? buildKeptIndex() : buildChildIndex();
    return childList_[childBegin_[node] + row];
}

NodeId OutlineTree::ChildAt(NodeId node, std::size_t row) const
{
    if (kept_) {
        // Has to come before the row 0 shortcut, which would otherwise return the following node
        // even when it is no child.
        if (node == NoNode ? lines_.Count == 0 : !HasChildren(node))
            return NoNode;
        if (row == 0) // in pre-order the first child follows its parent
            return node == NoNode ? NodeId{0} : node + 1;
        // Top-level walks are counted here rather than in childIndexPays, because what pays off
        // for them is the top-level list, which ChildCount makes below, not the child index.
        if (node == NoNode && lines_.Listed && !keptTopLevelValid_) {
            constexpr std::size_t walksThatPay = 4096;
            if (++walks_ < walksThatPay)
                return keptChild(NoNode, row, nullptr);
        } else if (node != NoNode && !childIndexValid_ && !childIndexPays()) {
            return keptChild(node, row, nullptr);
        }
    }
    return row < ChildCount(node) ? Child(node, row) : NoNode;
}

std::size_t OutlineTree::Row(NodeId node) const
{
    if (!kept_)
        return nodes_[node].row;
    if (keptLevel(node) == 0 && !lines_.Listed) {
        // The whole outline: its top-level nodes are the line list's.
        const std::vector<std::uint32_t>& top = lines_.Source->TopLevelLines();
        const bool firstIndented = top.empty() || top.front() != 0;
        if (node == 0)
            return 0;
        return static_cast<std::size_t>(std::lower_bound(top.begin(), top.end(), node) - top.begin())
            + (firstIndented ? 1 : 0);
    }
    if (!childIndexValid_ && !childIndexPays())
        return keptSiblingsBefore(node);
    const NodeId parent = Parent(node);
    if (parent == NoNode) {
        if (!keptTopLevelValid_)
            listKeptTopLevel();
        return static_cast<std::size_t>(
            std::lower_bound(keptTopLevel_.begin(), keptTopLevel_.end(), node) - keptTopLevel_.begin());
    }
    // Children are stored in ascending id order, so a binary search gives the row.
    const auto begin = childList_.begin() + childBegin_[parent];
    const auto end = childList_.begin() + childBegin_[parent + 1];
    return static_cast<std::size_t>(std::lower_bound(begin, end, node) - begin);
}

// Counts one walk; true means the index has just been built and can be read at once. Callers test
// childIndexValid_ first, or a valid index would be built again.
bool OutlineTree::childIndexPays() const
{
    // A view asks about a screen of rows at a time; code that walks the
    // whole tree asks far more often, and the index then costs less.
    constexpr std::size_t walksThatPay = 4096;
    if (++walks_ < walksThatPay)
        return false;
    buildKeptIndex();
    return true;
}

std::size_t OutlineTree::keptSiblingsBefore(std::size_t node) const
{
    // Back to the parent, the first node less deep: a block no shallower
    // than the node lies inside the parent, and its nodes at the node's
    // level are siblings.
    const std::size_t level = keptLevel(node);
    std::size_t count = 0;
    std::size_t at = node; // looking at the nodes before `at`
    while (at > 0) {
        if (at % smallBlock == 0)
            levelBlock((at - 1) / largeBlock);
        // Equal levels may be skipped here, unlike in lastAtMost, because the stored count says
        // how many siblings are passed. For level 2, a block with low 2 and count 5 adds 5, and
        // one with low 3 adds nothing.
        if (at % largeBlock == 0 && largeBlockLow_[at / largeBlock - 1] >= level) {
            count += largeBlockLow_[at / largeBlock - 1] == level ? largeBlockLowCount_[at / largeBlock - 1] : 0;
            at -= largeBlock;
        } else if (at % smallBlock == 0 && smallBlockLow_[at / smallBlock - 1] >= level) {
            count += smallBlockLow_[at / smallBlock - 1] == level ? smallBlockLowCount_[at / smallBlock - 1] : 0;
            at -= smallBlock;
        } else {
            const std::size_t before = keptLevel(--at);
            if (before < level)
                break;
            count += before == level ? 1 : 0;
        }
    }
    return count;
}

NodeId OutlineTree::keptChild(NodeId parent, std::size_t row, std::size_t* count) const
{
    // Forward from the parent, over the blocks that hold no node less deep
    // than its children and fewer of them than are still to be passed.
    const std::size_t level = parent == NoNode ? 0 : keptLevel(parent) + 1;
    const std::size_t end = lines_.Count;
    std::size_t at = parent == NoNode ? 0 : std::size_t{parent} + 1;
    std::size_t passed = 0;
    // Passes the block of `size` nodes at `at` when it may be passed whole.
    auto skip = [&](std::size_t size, const auto& lows, const auto& counts) {
        // A block cut short by the end is walked node by node, as is one with a node shallower
        // than the children, since the parent's subtree ends inside it.
        if (at % size != 0 || at + size > end || lows[at / size] < level)
            return false;
        const std::size_t inside = lows[at / size] == level ? counts[at / size] : 0;
        // The wanted child would be inside. For row 5 with 4 passed, a block with one child may be
        // skipped, but one with two may not.
        if (passed + inside > row)
            return false;
        passed += inside;
        at += size;
        return true;
    };
    while (at < end) {
        if (at % smallBlock == 0)
            levelBlock(at / largeBlock);
        if (skip(largeBlock, largeBlockLow_, largeBlockLowCount_) || skip(smallBlock, smallBlockLow_, smallBlockLowCount_))
            continue;
        const std::size_t here = keptLevel(at);
        if (here < level)
            break;
        if (here == level) {
            if (passed == row)
                return static_cast<NodeId>(at);
            ++passed;
        }
        ++at;
    }
    // Reached when the row does not exist; a child that is found returns earlier and leaves *count
    // untouched.
    if (count)
        *count = passed;
    return NoNode;
}

void OutlineTree::listKeptTopLevel() const
{
    keptTopLevel_.clear();
    if (sorted_ && lines_.Count == lines_.Source->Count()) {
        // Every line, sorted: a top-level node's subtree is its line's, up
        // to the next line at level 0, so the walk steps over it whole.
        const std::vector<std::uint32_t>& top = lines_.Source->TopLevelLines();
        for (std::size_t node = 0; node < lines_.Count;) {
            keptTopLevel_.push_back(static_cast<NodeId>(node));
            const std::size_t line = lines_.LineOf(node);
            const auto next = std::upper_bound(top.begin(), top.end(), line);
            node += (next == top.end() ? lines_.Count : std::size_t{*next}) - line;
        }
    } else if (lines_.Listed) {
        for (std::size_t node = 0; node < lines_.Count; ++node) {
            if (keptLevel(node) == 0)
                keptTopLevel_.push_back(static_cast<NodeId>(node));
        }
    }
    // For an unlisted tree the vector stays empty, as ChildCount and Child read the source's own
    // list instead.
    keptTopLevelValid_ = true;
}

void OutlineTree::buildKeptIndex() const
{
    // One pass with the path to the current node: each node's parent is the
    // last node one level up; children then land in node order.
    const std::size_t n = lines_.Count;
    keptParent_.assign(n, NoNode);
    // The extra entry stays 0 and gives childBegin_ a closing value, so the last node's range has
    // an end too.
    std::vector<std::uint32_t> counts(n + 1, 0);
    std::vector<NodeId> path;
    for (std::size_t node = 0; node < n; ++node) {
        const std::size_t level = keptLevel(node);
        path.resize(level);
        if (level != 0) {
            keptParent_[node] = path.back();
            ++counts[path.back()];
        }
        path.push_back(static_cast<NodeId>(node));
    }
    childBegin_.resize(n + 1);
    std::uint32_t next = 0;
    // Levels 0, 1, 2, 1 give counts 2, 1, 0, 0 and starts 0, 2, 3, 3, 3; childList_ then becomes
    // 1, 3, 2.
    for (std::size_t node = 0; node <= n; ++node) {
        childBegin_[node] = next;
        next += counts[node];
    }
    childList_.resize(next);
    for (std::size_t node = 0; node <= n; ++node)
        counts[node] = childBegin_[node]; // now each parent's next free slot
    for (std::size_t node = 0; node < n; ++node) {
        if (keptParent_[node] != NoNode)
            childList_[counts[keptParent_[node]]++] = static_cast<NodeId>(node);
    }
    childIndexValid_ = true;
}

void OutlineTree::buildChildIndex() const
{
    // Counting sort of the nodes by parent: the starts come from the child
    // counts, and each node lands at its parent's start plus its own row.
    const std::size_t n = nodes_.size();
    // No closing entry is needed, because the array form takes child counts from the nodes
    // themselves.
    childBegin_.resize(n);
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        childBegin_[i] = next;
        next += nodes_[i].childCount;
    }
    childList_.resize(next);
    for (std::size_t i = 0; i < n; ++i) {
        const Node& node = nodes_[i];
        // Top-level nodes are left out, as topLevel_ already lists them by row.
        if (node.parent != NoNode)
            childList_[childBegin_[node.parent] + node.row] = static_cast<NodeId>(i);
    }
    childIndexValid_ = true;
}

// Adds up capacities rather than sizes, since cleared vectors keep their storage; expanded_ is
// reckoned at one bit per node.
std::size_t OutlineTree::MemoryUsage() const noexcept
{
    return nodes_.capacity() * sizeof(Node) + topLevel_.capacity() * sizeof(NodeId) + expanded_.capacity() / 8
        + lines_.Buffer.MemoryUsage() + spare_.MemoryUsage() + childBegin_.capacity() * sizeof(std::uint32_t)
        + childList_.capacity() * sizeof(NodeId) + keptParent_.capacity() * sizeof(NodeId)
        + keptTopLevel_.capacity() * sizeof(NodeId) + sortSpare_.MemoryUsage()
        + (sortLevels_.capacity() + sortEnds_.capacity() + sortPositions_.capacity()) * sizeof(std::uint32_t);
}

} // namespace zelm
