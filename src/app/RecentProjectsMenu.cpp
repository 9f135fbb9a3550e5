/*
 * Keeps a menu's recent-project entries in step with the stored list. Refresh runs on
 * construction, on SetEnabledWhen and whenever the menu is about to show. It removes the actions
 * it added before and inserts fresh ones ahead of before_. Each entry holds its full path, and
 * choosing one calls open_ only if the enabled check passes at that moment.
 */
#include "app/RecentProjectsMenu.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "platform/RecentProjects.h"

namespace ardelio {

RecentProjectsMenu::RecentProjectsMenu(QMenu* menu, Open open, QAction* before)
    : QObject(menu), menu_(menu), open_(std::move(open)), before_(before) {
    connect(menu_, &QMenu::aboutToShow, this, &RecentProjectsMenu::Refresh);
    Refresh();
}

void RecentProjectsMenu::SetEnabledWhen(std::function<bool()> enabled) {
    enabled_ = std::move(enabled);
    Refresh();
}

void RecentProjectsMenu::Refresh() {
    for (QAction* entry : entries_) {
        menu_->removeAction(entry);
        entry->deleteLater();
    }
    entries_.clear();
    if (separator_) {
        menu_->removeAction(separator_);
        separator_->deleteLater();
        separator_ = nullptr;
    }
    const std::vector<std::string> paths = RecentProjects();
    const bool enabled = !enabled_ || enabled_();
    int number = 0;
    for (const std::string& path : paths) {
        ++number;
        const QString full = QString::fromStdString(path);
        QString name = QFileInfo(full).fileName();
        // A literal ampersand is doubled so that a name such as R&D shows as written instead of
        // marking a shortcut key.
        name.replace('&', "&&");
        // Numbers 1 to 8 are the entries' keys.
        auto* entry = new QAction(QString("&%1 %2").arg(number).arg(name), menu_);
        entry->setObjectName(QString("recentProject%1").arg(number));
        entry->setToolTip(full);
        entry->setStatusTip(full);
        entry->setData(full);
        entry->setEnabled(enabled);
        // The check is asked again on triggering, since the state may have changed after the menu
        // was filled.
        connect(entry, &QAction::triggered, this, [this, path] {
            if (open_ && (!enabled_ || enabled_())) open_(path);
        });
        menu_->insertAction(before_, entry);
        entries_.push_back(entry);
    }
    if (!entries_.isEmpty()) {
        separator_ = new QAction(menu_);
        separator_->setSeparator(true);
        menu_->insertAction(before_, separator_);
    }
}

}  // namespace ardelio
