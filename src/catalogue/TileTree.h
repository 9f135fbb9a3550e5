#pragma once
// The tile catalogue's tree: the root stands for the whole database, below it the producers'
// collections, which may nest; each collection holds its tiles.
//
// Trees from outside may be deep: every walk here uses its own stack, never the call stack.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/Tile.h"

namespace ardelio {

struct TTileTreeNodeData {
    std::string producer;  // PRODUCER
    std::string name;      // NAME; for the root the database's base name
    int ID = -1;
};

class TTileTreeNode {
public:
    explicit TTileTreeNode(TTileTreeNode* parent = nullptr);
    ~TTileTreeNode();
    TTileTreeNode(const TTileTreeNode&) = delete;
    TTileTreeNode& operator=(const TTileTreeNode&) = delete;

    TTileTreeNode* AddChild();
    // Negative ids become -1.
    TTileTreeNode* AddChildWithId(int id);
    // A new empty tile of this collection.
    TTile* AddTile();

    int TileCount() const { return static_cast<int>(tiles_.size()); }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    bool HasTiles() const { return !tiles_.empty(); }
    bool HasChildren() const { return !children_.empty(); }
    // The tile after previous (the first for null); null after the last.
    TTile* NextTile(const TTile* previous) const;
    TTileTreeNode* NextChild(const TTileTreeNode* previous) const;
    TTile* TileAt(int index) const;
    TTileTreeNode* ChildAt(int index) const;
    const std::vector<std::unique_ptr<TTile>>& Tiles() const { return tiles_; }
    const std::vector<std::unique_ptr<TTileTreeNode>>& Children() const { return children_; }

    TTileTreeNodeData& Data() { return data_; }
    const TTileTreeNodeData& Data() const { return data_; }
    const std::string& Name() const { return data_.name; }
    const std::string& Producer() const { return data_.producer; }
    TTileTreeNode* Parent() const { return parent_; }
    // The node's depth below the root (0 for the root).
    int Level() const;

    // Tiles by name ignoring letter case, ascending.
    void SortTiles();

    int ID = -1;

private:
    friend class TTileTree;

    std::vector<std::unique_ptr<TTile>> tiles_;
    std::vector<std::unique_ptr<TTileTreeNode>> children_;
    TTileTreeNode* parent_;
    TTileTreeNodeData data_;
};

// Orders sibling collections.
class TCompareBy {
public:
    virtual ~TCompareBy() = default;
    virtual bool Less(const TTileTreeNode& a, const TTileTreeNode& b) const = 0;
};

// By name ignoring letter case (Polish letters after their base letters), ascending.
class TCompareByNameAsc : public TCompareBy {
public:
    bool Less(const TTileTreeNode& a, const TTileTreeNode& b) const override;
};

// What a traversal hands its callback: named search keys, the tile found and whether the
// search is over (the traversal stops once found is set).
struct TTraverseData {
    std::map<std::string, std::string> values;
    TTile* tile = nullptr;
    bool found = false;

    std::string Value(const std::string& key) const;
};

class TTileTree {
public:
    TTileTree() = default;
    ~TTileTree() = default;
    TTileTree(const TTileTree&) = delete;
    TTileTree& operator=(const TTileTree&) = delete;

    // Created on first request.
    TTileTreeNode* Root();
    bool HasRoot() const { return root_ != nullptr; }

    using Visitor = std::function<void(TTileTreeNode& node, TTraverseData& data)>;
    // Every node in pre-order from the root, until data.found is set.
    void Traverse(const Visitor& visit, TTraverseData& data);
    // Every node in pre-order (children in their order).
    void ForEachNode(const std::function<void(TTileTreeNode&)>& visit) const;

    // Sorts every node's children with comparator (not stable).
    void SortChildren(const TCompareBy& comparator);
    // Removes every collection without tiles and without non-empty sub-collections; the root
    // stays. True when the root is empty.
    bool PruneEmpty();

    // Number of collections below the root and of tiles in the whole tree.
    int CollectionCount() const;
    int TileCount() const;

private:
    std::unique_ptr<TTileTreeNode> root_;
};

// Sort key of a name ignoring letter case: Polish letters right after their base letters.
std::u32string NameSortKey(std::string_view name);
void AppendNameSortKey(std::string_view name, std::u32string& key);

}  // namespace ardelio
