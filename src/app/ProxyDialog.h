#pragma once
// The small dialog in which the user enters the proxy: server and port.

#include <QDialog>

#include <optional>

#include "net/NetModule.h"

class QLineEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ardelio {

class TProxyServerForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TProxyServerForm1(QWidget* parent = nullptr);

    // Texts from the text table; the stored proxy in the fields when the settings hold one.
    void Prepare(const ProxySettings& current, bool keyExists);
    // Prepare, then shown modally: the fields as typed on OK, nullopt on cancel.
    std::optional<ProxyDialogAnswer> Ask(const ProxySettings& current, bool keyExists);

    QLineEdit* ServerEdit() const { return edit1_; }
    QLineEdit* PortEdit() const { return edit2_; }
    QPushButton* OkButton() const { return button2_; }
    QPushButton* CancelButton() const { return button1_; }

private:
    void Accept();

    QLabel* label3_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QGroupBox* group_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QPushButton* button2_ = nullptr;
    QPushButton* button1_ = nullptr;
};

// Makes the network module ask through this dialog from now on (parent: the window it is centred
// on); the dialog lives as long as parent.
void InstallProxyDialog(QWidget* parent);

}  // namespace ardelio
