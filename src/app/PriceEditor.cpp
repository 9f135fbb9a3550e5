/*
 * A fixed-size price dialog with a text field and up and down buttons. The buttons step their own
 * whole-number position by kIncrement within 0 to kMaximum and write it over the field, while the
 * field is read only when the price is asked for. cancelled_ starts true and only the OK button
 * clears it, so Cancel or closing the window both leave the dialog cancelled.
 */
#include "app/PriceEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "app/UiSupport.h"

namespace ardelio {

namespace {
constexpr int kTextEnterPrice = 1012;
}  // namespace

TForm1::TForm1(QWidget* parent) : QDialog(parent) {
    setObjectName("Form1");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(209, 116);
    auto* label = new QLabel(UiText(kTextEnterPrice), this);
    label->setGeometry(12, 10, 185, 18);
    label->setText(UiText(15));
    setWindowTitle(UiText(15));

    edit_ = new QLineEdit("0", this);
    edit_->setObjectName("Edit1");
    edit_->setGeometry(12, 32, 150, 24);
    edit_->setAccessibleName(UiText(15));
    label->setBuddy(edit_);
    DigitKeyFilter::Install(edit_);
    up_ = new QToolButton(this);
    up_->setObjectName("UpDownUp");
    up_->setArrowType(Qt::UpArrow);
    up_->setGeometry(164, 32, 20, 12);
    up_->setAccessibleName("+10");
    down_ = new QToolButton(this);
    down_->setObjectName("UpDownDown");
    down_->setArrowType(Qt::DownArrow);
    down_->setGeometry(164, 44, 20, 12);
    down_->setAccessibleName("-10");
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });

    ok_ = new QPushButton(UiText(6), this);
    ok_->setObjectName("okButton");
    ok_->setGeometry(12, 76, 88, 28);
    ok_->setDefault(true);
    cancel_ = new QPushButton(UiText(7), this);
    cancel_->setObjectName("cancelButton");
    cancel_->setGeometry(109, 76, 88, 28);
    connect(ok_, &QPushButton::clicked, this, [this] {
        cancelled_ = false;
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    NameControls(this);
}

void TForm1::SetPrice(double price) {
    // Whole prices show no decimals, others two: 15 shows "15", 12.5 shows "12.50".
    edit_->setText(QString::number(price, 'f', price == std::floor(price) ? 0 : 2));
    // The position takes the whole part, kept in range: 12.5 gives 12, 20000 gives 10000, -3.7
    // gives 0.
    position_ = std::clamp(static_cast<int>(price), 0, kMaximum);
}

void TForm1::Step(int direction) {
    // Without wrapping, from where the up-down stands, the field following it.
    position_ = std::clamp(position_ + direction * kIncrement, 0, kMaximum);
    edit_->setText(QString::number(position_));
}

double TForm1::EnteredPrice() const {
    QString text = edit_->text().trimmed();
    // A comma is taken as the decimal point, so "12,5" reads as 12.5.
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that is not a number, or parses as infinite or NaN, gives 0.
    return ok && std::isfinite(value) ? value : 0;
}

std::optional<double> TForm1::PriceToApply() const {
    if (cancelled_) return std::nullopt;
    const double price = EnteredPrice();
    // A price of 0 or less, including unreadable text, applies nothing.
    if (price <= 0) return std::nullopt;
    return price;
}

}  // namespace ardelio
