/*
 * Builds, walks, sorts and prunes the tile catalogue tree. Each node owns its sub-collections and
 * tiles through unique_ptr, so removing a child from children_ frees its whole subtree. The
 * destructor and every walk keep their own stack of nodes instead of recursing. Names sort by a
 * UTF-32 key that gives each character four slots (base letter times four plus a rank), so Polish
 * letters with diacritics follow their base letter.
 */
#include "catalogue/TileTree.h"

#include <algorithm>
#include <numeric>

#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/UtilFunctions.h"
#include "catalogue/TileTexture.h"

namespace ardelio {

namespace {

// Base letter and rank of the Polish letters with diacritics (upper case).
std::pair<char32_t, int> PolishBase(char32_t c) {
    // Only these nine letters get a rank. Ź and Ż share the base Z with ranks 1 and 2, so Z, Ź and
    // Ż sort in that order.
    switch (c) {
        case U'Ą':
            return {U'A', 1};
        case U'Ć':
            return {U'C', 1};
        case U'Ę':
            return {U'E', 1};
        case U'Ł':
            return {U'L', 1};
        case U'Ń':
            return {U'N', 1};
        case U'Ó':
            return {U'O', 1};
        case U'Ś':
            return {U'S', 1};
        case U'Ź':
            return {U'Z', 1};
        case U'Ż':
            return {U'Z', 2};
        default:
            return {c, 0};
    }
}

template <typename T, typename Key>
void SortByKeys(std::vector<std::unique_ptr<T>>& items, const Key& keyOf) {
    // Each key is computed once and paired with its item before the pairs are sorted. std::sort
    // does not keep the order of items whose keys are equal.
    if (items.size() < 2) return;
    std::vector<std::pair<std::u32string, std::unique_ptr<T>>> keyed;
    keyed.reserve(items.size());
    for (auto& item : items)
        keyed.emplace_back(keyOf(*item), std::move(item));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = std::move(keyed[i].second);
}

}  // namespace

void AppendNameSortKey(std::string_view name, std::u32string& key) {
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x80) {
            // Most names are plain ASCII: no decoding, no table.
            const char32_t upper = byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
            // Example: "ab" gives 'A'*4 = 260 and 'B'*4 = 264; digits and other ASCII characters
            // keep their code times four.
            key.push_back(upper * 4);
            ++i;
            continue;
        }
        // DecodeUtf8 gives the character and its byte length; taking at least 1 keeps the loop
        // moving if it reports 0.
        const auto [c, length] = DecodeUtf8(name, i);
        i += std::max<std::size_t>(length, 1);
        // Example: Ł becomes 'L'*4 + 1 = 305, between L (304) and M (308).
        const auto [base, rank] = PolishBase(UpperCasePolish(c));
        // Four slots per character: the base letter first, its Polish variants right after it.
        key.push_back(base * 4 + static_cast<char32_t>(rank));
    }
}

std::u32string NameSortKey(std::string_view name) {
    std::u32string key;
    // The byte count is an upper bound on the character count, since each character takes at least
    // one byte.
    key.reserve(name.size());
    AppendNameSortKey(name, key);
    return key;
}

// ---- TTileTreeNode ----

TTileTreeNode::TTileTreeNode(TTileTreeNode* parent) : parent_(parent) {}

TTileTreeNode::~TTileTreeNode() {
    // Deep trees are taken apart level by level instead of by nested destructors.
    std::vector<std::unique_ptr<TTileTreeNode>> pending = std::move(children_);
    while (!pending.empty()) {
        // Each popped node hands its children to pending before it is destroyed at the end of the
        // iteration. Its destructor therefore finds children_ empty, and destruction never nests
        // deeper than one level.
        std::unique_ptr<TTileTreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children_)
            pending.push_back(std::move(child));
        node->children_.clear();
    }
}

TTileTreeNode* TTileTreeNode::AddChild() {
    children_.push_back(std::make_unique<TTileTreeNode>(this));
    return children_.back().get();
}

TTileTreeNode* TTileTreeNode::AddChildWithId(int id) {
    TTileTreeNode* child = AddChild();
    child->ID = id < 0 ? -1 : id;
    return child;
}

TTile* TTileTreeNode::AddTile() {
    tiles_.push_back(std::make_unique<TTile>(this));
    return tiles_.back().get();
}

// Finds previous by a linear search; a tile that is not in this node also gives null.
TTile* TTileTreeNode::NextTile(const TTile* previous) const {
    if (!previous) return TileAt(0);
    const auto it =
        std::find_if(tiles_.begin(), tiles_.end(), [&](const auto& t) { return t.get() == previous; });
    return it == tiles_.end() || it + 1 == tiles_.end() ? nullptr : (it + 1)->get();
}

TTileTreeNode* TTileTreeNode::NextChild(const TTileTreeNode* previous) const {
    if (!previous) return ChildAt(0);
    const auto it =
        std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == previous; });
    return it == children_.end() || it + 1 == children_.end() ? nullptr : (it + 1)->get();
}

TTile* TTileTreeNode::TileAt(int index) const {
    return index >= 0 && index < TileCount() ? tiles_[static_cast<std::size_t>(index)].get() : nullptr;
}

TTileTreeNode* TTileTreeNode::ChildAt(int index) const {
    return index >= 0 && index < ChildCount() ? children_[static_cast<std::size_t>(index)].get() : nullptr;
}

int TTileTreeNode::Level() const {
    int level = 0;
    // Counts ancestors by following parent_, so the root is 0 and its children are 1.
    for (const TTileTreeNode* p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

void TTileTreeNode::SortTiles() {
    const std::size_t n = tiles_.size();
    if (n < 2) return;
    // All keys in one buffer: a catalogue has many tiles and few collections.
    std::u32string pool;
    // Offsets and lengths are kept instead of views, because appending to the pool may move its
    // storage. The view is taken only after all keys are in.
    std::vector<std::pair<std::size_t, std::size_t>> spans(n);
    for (std::size_t i = 0; i < n; ++i) {
        spans[i].first = pool.size();
        AppendNameSortKey(tiles_[i]->name, pool);
        spans[i].second = pool.size() - spans[i].first;
    }
    const std::u32string_view keys = pool;
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Indices are sorted, not the tiles. Names that differ only in ASCII letter case have equal
    // keys and may end in either order.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return keys.substr(spans[a].first, spans[a].second) < keys.substr(spans[b].first, spans[b].second);
    });
    std::vector<std::unique_ptr<TTile>> sorted;
    sorted.reserve(n);
    for (const std::size_t i : order)
        sorted.push_back(std::move(tiles_[i]));
    tiles_ = std::move(sorted);
}

// ---- comparators, traversal data ----

bool TCompareByNameAsc::Less(const TTileTreeNode& a, const TTileTreeNode& b) const {
    return NameSortKey(a.Name()) < NameSortKey(b.Name());
}

std::string TTraverseData::Value(const std::string& key) const {
    const auto it = values.find(key);
    // A missing key reads as an empty string.
    return it == values.end() ? std::string() : it->second;
}

// ---- TTileTree ----

TTileTreeNode* TTileTree::Root() {
    if (!root_) root_ = std::make_unique<TTileTreeNode>(nullptr);
    return root_.get();
}

void TTileTree::Traverse(const Visitor& visit, TTraverseData& data) {
    if (!root_) return;
    std::vector<TTileTreeNode*> stack{root_.get()};
    // The stop test comes before the next pop, so once visit sets found no further node is
    // visited.
    while (!stack.empty() && !data.found) {
        TTileTreeNode* node = stack.back();
        stack.pop_back();
        visit(*node, data);
        // Children are pushed from last to first so that the first child is popped next, which
        // gives pre-order in child order.
        for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
            stack.push_back(it->get());
    }
}

void TTileTree::ForEachNode(const std::function<void(TTileTreeNode&)>& visit) const {
    if (!root_) return;
    std::vector<TTileTreeNode*> stack{root_.get()};
    while (!stack.empty()) {
        TTileTreeNode* node = stack.back();
        stack.pop_back();
        visit(*node);
        for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
            stack.push_back(it->get());
    }
}

void TTileTree::SortChildren(const TCompareBy& comparator) {
    // A comparator that is, or derives from, TCompareByNameAsc is sorted by precomputed name keys,
    // and its Less is then not called.
    const bool byName = dynamic_cast<const TCompareByNameAsc*>(&comparator) != nullptr;
    ForEachNode([&](TTileTreeNode& node) {
        auto& children = node.children_;
        if (byName) {
            // Keys made once per node instead of once per comparison.
            SortByKeys(children, [](const TTileTreeNode& n) { return NameSortKey(n.Name()); });
        } else {
            std::sort(children.begin(), children.end(),
                      [&](const auto& a, const auto& b) { return comparator.Less(*a, *b); });
        }
    });
}

bool TTileTree::PruneEmpty() {
    if (!root_) return true;
    // Post-order by an explicit stack: a node is decided once all its children are.
    struct Frame {
        TTileTreeNode* node;
        std::size_t next;  // children visited so far, counted from the last
    };
    std::vector<Frame> stack{{root_.get(), 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        auto& children = frame.node->children_;
        if (frame.next < children.size()) {
            TTileTreeNode* child = children[children.size() - 1 - frame.next].get();
            // next is raised before push_back because push_back may reallocate the stack and leave
            // frame dangling.
            ++frame.next;
            stack.push_back({child, 0});
            continue;
        }
        TTileTreeNode* node = frame.node;
        // A frame is popped only after all its children's frames, so each child has already
        // dropped its own empty children. Example: in root → A → B with no tiles, B leaves A
        // first, then A is empty and leaves root.
        stack.pop_back();
        // Its children are decided by now: an empty one has neither tiles nor children left.
        std::erase_if(node->children_,
                      [](const auto& child) { return !child->HasTiles() && !child->HasChildren(); });
    }
    return !root_->HasTiles() && !root_->HasChildren();
}

int TTileTree::CollectionCount() const {
    // Starting at -1 leaves the root out: a root with two collections is 3 visits and gives 2, and
    // no root gives 0.
    int count = -1;
    ForEachNode([&](TTileTreeNode&) { ++count; });
    return std::max(count, 0);
}

int TTileTree::TileCount() const {
    int count = 0;
    ForEachNode([&](TTileTreeNode& node) { count += node.TileCount(); });
    return count;
}

}  // namespace ardelio
