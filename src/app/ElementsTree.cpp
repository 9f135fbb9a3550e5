#include "app/ElementsTree.h"

#include <QHeaderView>

#include <unordered_map>
#include <unordered_set>

#include "app/UiSupport.h"
#include "catalogue/ElemBase.h"
#include "catalogue/TileTree.h"

namespace ardelio {

namespace {

// Sorted by name as a Polish reader expects: letter case ignored, "Ł" right after "L".
class GroupItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    void SetName(const std::string& name) {
        setText(0, QString::fromStdString(name));
        key_ = NameSortKey(name);
    }
    bool operator<(const QTreeWidgetItem& other) const override {
        const auto* group = dynamic_cast<const GroupItem*>(&other);
        return group ? key_ < group->key_ : QTreeWidgetItem::operator<(other);
    }

private:
    std::u32string key_;
};

}  // namespace

ElementsTree::ElementsTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("ElementsTree1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(27);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
    setAutoExpandDelay(0);
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    setFont(bold);
    constexpr int kFurnitureText = 1058;
    setAccessibleName(UiText(kFurnitureText));
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        if (!item) return;
        // The chosen group opens to show its subgroups.
        item->setExpanded(true);
        emit groupChosen(item->data(0, kGroupRole).toInt());
    });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        // Clicking the chosen group again lists it again, as a click always did.
        if (item && item == currentItem()) emit groupChosen(item->data(0, kGroupRole).toInt());
    });
}

void ElementsTree::FillGroupsTree(const std::vector<TGroupItem>& groups) {
    const QSignalBlocker quiet(this);
    setSortingEnabled(false);
    clear();
    // The children of every parent ID, in list order.
    std::unordered_map<int, std::vector<const TGroupItem*>> children;
    for (const TGroupItem& group : groups)
        children[group.group.PARENTID].push_back(&group);
    // Each group ID hangs its children once: an ID that repeats or comes back along a path (a loop)
    // adds no second set, and group 0 would hang the top level under itself.
    std::unordered_set<int> expanded{0};
    struct Pending {
        int parentId;
        QTreeWidgetItem* parent;
    };
    std::vector<Pending> stack{{0, nullptr}};
    while (!stack.empty()) {
        const Pending next = stack.back();
        stack.pop_back();
        const auto found = children.find(next.parentId);
        if (found == children.end()) continue;
        for (const TGroupItem* group : found->second) {
            const int id = group->group.ID;
            if (id == 0) continue;
            auto* item = next.parent ? new GroupItem(next.parent) : new GroupItem(this);
            item->SetName(group->name);
            item->setData(0, kGroupRole, id);
            if (expanded.insert(id).second) stack.push_back({id, item});
        }
    }
    setSortingEnabled(true);
    sortItems(0, Qt::AscendingOrder);
}

int ElementsTree::ChosenGroup() const {
    const QTreeWidgetItem* item = currentItem();
    return item ? item->data(0, kGroupRole).toInt() : -1;
}

QTreeWidgetItem* ElementsTree::ItemOfGroup(int groupId) const {
    for (QTreeWidgetItemIterator it(const_cast<ElementsTree*>(this)); *it; ++it)
        if ((*it)->data(0, kGroupRole).toInt() == groupId) return *it;
    return nullptr;
}

}  // namespace ardelio
