#pragma once
// The price editor of the report: a whole-number field with an up-down of steps of 10.

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace ardelio {

class TForm1 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaximum = 10000, kIncrement = 10;

    explicit TForm1(QWidget* parent = nullptr);

    // The field shows the price; the up-down takes its whole part.
    void SetPrice(double price);
    bool Cancelled() const { return cancelled_; }
    // The field as a number (either decimal separator), 0 when it is not one.
    double EnteredPrice() const;
    // What the caller applies: the entered price after OK when it is above 0.
    std::optional<double> PriceToApply() const;

    QLineEdit* Field() const { return edit_; }
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    int UpDownPosition() const { return position_; }

private:
    void Step(int direction);

    bool cancelled_ = true;
    int position_ = 0;
    QLineEdit* edit_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace ardelio
