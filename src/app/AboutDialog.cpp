/*
 * Builds the fixed-size about dialog by hand: a white upper panel with the icon, title, grey
 * disclaimer and a link, and two buttons below it. The link address comes from WebLink, which
 * reads the settings and accepts only an http or https address with a host; an empty result hides
 * the link label. The proxy button opens the proxy settings of the network module, and any
 * exception thrown there is swallowed.
 */
#include "app/AboutDialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>

#include "app/ProgramIcon.h"
#include "app/UiSupport.h"
#include "net/NetModule.h"
#include "platform/Settings.h"

namespace ardelio {

QUrl WebLink() {
    // StrictMode makes a malformed address invalid instead of repairing it, so the isValid test
    // below rejects it.
    const QUrl url(QString::fromStdString(ReadSetting("links", "web", "")), QUrl::StrictMode);
    // Only a web page: a file or a program's address from a settings file is not opened.
    if (!url.isValid() || url.host().isEmpty()) return {};
    if (url.scheme() != "http" && url.scheme() != "https") return {};
    return url;
}

TAboutForm1::TAboutForm1(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutForm1");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(UiText(70));
    setFixedSize(353, 286);

    auto* upper = new QWidget(this);
    upper->setGeometry(0, 0, 353, 240);
    upper->setAutoFillBackground(true);
    // Only this panel fills its background, so the white shows behind the upper part and not
    // behind the buttons.
    QPalette white = upper->palette();
    white.setColor(QPalette::Window, Qt::white);
    upper->setPalette(white);

    auto* logo = new QLabel(upper);
    logo->setGeometry(16, 16, 64, 64);
    logo->setPixmap(ProgramIcon(64));
    auto* title = new QLabel(UiText(0), upper);
    title->setObjectName("title");
    title->setGeometry(96, 28, 240, 40);
    QFont titleFont("Arial Black");
    titleFont.setPixelSize(24);
    title->setFont(titleFont);

    QPalette grey = upper->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    auto* disclaimer = new QLabel(UiText(71), upper);
    disclaimer->setObjectName("disclaimer");
    disclaimer->setGeometry(16, 92, 321, 80);
    disclaimer->setWordWrap(true);
    disclaimer->setAlignment(Qt::AlignCenter);
    disclaimer->setPalette(grey);

    const QUrl web = WebLink();
    auto* see = new QLabel(UiText(95), upper);
    see->setObjectName("seeAlso");
    see->setGeometry(16, 180, 321, 20);
    see->setPalette(grey);
    link_ = new QLabel(upper);
    link_->setObjectName("link");
    link_->setGeometry(16, 200, 321, 22);
    // Both the href and the shown text are HTML-escaped, so characters of the address cannot break
    // out of the attribute or the markup.
    link_->setText(
        QString("<a href=\"%1\" style=\"color:#0000ff\">%2</a>")
            .arg(web.toString(QUrl::FullyEncoded).toHtmlEscaped(), web.toDisplayString().toHtmlEscaped()));
    link_->setTextFormat(Qt::RichText);
    link_->setCursor(Qt::PointingHandCursor);
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link_->setProperty("clickable", true);
    link_->setAccessibleName(web.toDisplayString());
    // The click opens the URL captured at construction, not the string the label passes in.
    connect(link_, &QLabel::linkActivated, this, [web](const QString&) { QDesktopServices::openUrl(web); });
    // The label always stands; without a page the link has nothing to point to.
    link_->setVisible(!web.isEmpty());

    ok_ = new QPushButton(UiText(6), this);
    ok_->setObjectName("okButton");
    ok_->setGeometry(16, 250, 80, 26);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    proxy_ = new QPushButton(UiText(94), this);
    proxy_->setObjectName("proxyButton");
    proxy_->setGeometry(112, 250, 225, 26);
    connect(proxy_, &QPushButton::clicked, this, [] {
        try {
            EditProxySettings(NetModule());
        } catch (...) {
            // A settings folder that cannot be written leaves the proxy as it was.
        }
    });
    NameControls(this);
}

}  // namespace ardelio
