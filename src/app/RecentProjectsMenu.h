#pragma once
// The recent projects as entries of a menu, listed anew whenever the menu opens.

#include <QList>
#include <QObject>

#include <functional>
#include <string>

class QAction;
class QMenu;

namespace ardelio {

class RecentProjectsMenu : public QObject {
    Q_OBJECT
public:
    using Open = std::function<void(const std::string& path)>;
    // The entries go before `before` (at the end of the menu when null), followed by a separator
    // when there are any; choosing one calls open with its path. Owned by the menu.
    RecentProjectsMenu(QMenu* menu, Open open, QAction* before = nullptr);

    // The entries can be chosen only while this holds (asked whenever the menu opens), as the
    // command that opens a project.
    void SetEnabledWhen(std::function<bool()> enabled);
    // Lists the stored projects again, dropping those whose file is gone.
    void Refresh();
    const QList<QAction*>& Entries() const { return entries_; }

private:
    QMenu* menu_;
    Open open_;
    std::function<bool()> enabled_;
    QAction* before_;
    QList<QAction*> entries_;
    QAction* separator_ = nullptr;
};

}  // namespace ardelio
