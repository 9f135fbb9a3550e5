#pragma once
// The tree of element groups in the left column: every group under the group its parent ID
// names, top-level groups under none (parent ID 0), sorted by name at every level. Catalogues from
// outside may break the rules (a group 0, IDs that repeat, parents that form a loop): such groups
// are left out, and the tree never grows without end.

#include <QTreeWidget>

#include <vector>

namespace ardelio {

struct TGroupItem;

class ElementsTree : public QTreeWidget {
    Q_OBJECT
public:
    // The group ID an item carries.
    static constexpr int kGroupRole = Qt::UserRole + 1;

    explicit ElementsTree(QWidget* parent = nullptr);

    // The tree of the catalogue's groups, in place of what it showed.
    void FillGroupsTree(const std::vector<TGroupItem>& groups);
    // The group ID of the chosen item, -1 when none is chosen.
    int ChosenGroup() const;
    // The item showing the group, none when it is not shown.
    QTreeWidgetItem* ItemOfGroup(int groupId) const;

signals:
    // A group was chosen (clicked or reached with the keyboard).
    void groupChosen(int groupId);
};

}  // namespace ardelio
