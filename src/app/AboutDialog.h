#pragma once
// The about box: the program's name, the maker's disclaimer, an optional link to the maker's
// page, and the way to the proxy settings.

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;

namespace ardelio {

// The page of "[links] web=" in the settings when it is an http or https address; empty otherwise.
QUrl WebLink();

class TAboutForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm1(QWidget* parent = nullptr);

    QLabel* Link() const { return link_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* ProxyButton() const { return proxy_; }

private:
    QLabel* link_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* proxy_ = nullptr;
};

}  // namespace ardelio
