/*
 * Lays out a fixed-size tool dialog for a proxy server and port, and fills its texts from the text
 * table and, when the settings hold a proxy section, its fields from the stored values. The
 * constructor prepares it once from the loaded settings. Ask prepares it again from the values it
 * is given, runs it modally and returns the trimmed field texts on OK. InstallProxyDialog keeps
 * one such dialog and hands the network module a callback that asks it through AskOnUi.
 */
#include "app/ProxyDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "app/UiSupport.h"
#include "app/UiThread.h"

namespace ardelio {

TProxyServerForm1::TProxyServerForm1(QWidget* parent) : QDialog(parent) {
    setObjectName("ProxyServerForm1");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(292, 199);
    label3_ = new QLabel("Zapytaj administratora sieci o ustawienia proxy", this);
    label3_->setGeometry(12, 4, 268, 30);
    label3_->setWordWrap(true);
    group_ = new QGroupBox("Serwer proxy", this);
    group_->setGeometry(12, 36, 268, 116);
    label1_ = new QLabel("Adres", group_);
    label1_->setGeometry(12, 22, 244, 18);
    edit1_ = new QLineEdit(group_);
    edit1_->setObjectName("Edit1");
    edit1_->setGeometry(12, 40, 244, 24);
    label1_->setBuddy(edit1_);
    label2_ = new QLabel("Port", group_);
    label2_->setGeometry(12, 68, 244, 18);
    edit2_ = new QLineEdit(group_);
    edit2_->setObjectName("Edit2");
    edit2_->setGeometry(12, 86, 80, 24);
    label2_->setBuddy(edit2_);
    DigitKeyFilter::Install(edit2_);
    button2_ = new QPushButton("OK", this);
    button2_->setObjectName("Button2");
    button2_->setGeometry(112, 162, 80, 28);
    button2_->setDefault(true);
    button1_ = new QPushButton("Anuluj", this);
    button1_->setObjectName("Button1");
    button1_->setGeometry(200, 162, 80, 28);
    // OK goes through Accept, which shows a message before closing; Cancel rejects at once, so Ask
    // returns nullopt.
    connect(button2_, &QPushButton::clicked, this, &TProxyServerForm1::Accept);
    connect(button1_, &QPushButton::clicked, this, &QDialog::reject);
    Prepare(LoadProxySettings(), HasSettingsSection(kProxySettingsKey));
}

void TProxyServerForm1::Prepare(const ProxySettings& current, bool keyExists) {
    label3_->setText(UiText(86));
    setWindowTitle(UiText(87));
    group_->setTitle(UiText(91));
    label1_->setText(UiText(92));
    label2_->setText(UiText(93));
    button2_->setText(UiText(6));
    button1_->setText(UiText(7));
    edit1_->setAccessibleName(UiText(92));
    edit2_->setAccessibleName(UiText(93));
    // Without a stored section the fields keep their text, so the one reused dialog shows what was
    // last typed into it.
    if (keyExists) {
        edit1_->setText(QString::fromStdString(current.server));
        edit2_->setText(QString::number(current.port));
    }
    NameControls(this);
}

void TProxyServerForm1::Accept() {
    QMessageBox box(QMessageBox::NoIcon, UiText(0), UiText(85), QMessageBox::Ok, this);
    box.exec();
    accept();
}

std::optional<ProxyDialogAnswer> TProxyServerForm1::Ask(const ProxySettings& current, bool keyExists) {
    Prepare(current, keyExists);
    if (exec() != QDialog::Accepted) return std::nullopt;
    // Both values come back as trimmed text, the port too, and either may be empty.
    return ProxyDialogAnswer{edit1_->text().trimmed().toStdString(), edit2_->text().trimmed().toStdString()};
}

void InstallProxyDialog(QWidget* parent) {
    // The QPointer turns null once the parent has deleted the dialog; the callback then answers
    // nullopt instead of using it.
    QPointer<TProxyServerForm1> dialog = new TProxyServerForm1(parent);
    SetProxyDialog(
        [dialog](const ProxySettings& current, bool keyExists) -> std::optional<ProxyDialogAnswer> {
            // A worker's transfer asks through the window's thread.
            const std::function<std::optional<ProxyDialogAnswer>()> ask = [&] {
                return dialog ? dialog->Ask(current, keyExists) : std::nullopt;
            };
            return AskOnUi(ask, std::optional<ProxyDialogAnswer>());
        });
}

}  // namespace ardelio
