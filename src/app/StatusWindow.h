#pragma once
// The small borderless window through which long operations ask the user to wait and show their
// progress. Its timer hides it once, a few seconds after it is made, whoever showed it.

#include <QWidget>

#include <chrono>

class QLabel;
class QProgressBar;
class QTimer;

namespace ardelio {

class TFormStatus : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHideAfter{5000};

    // The timer starts now; interval is the time after which it hides the window.
    explicit TFormStatus(QWidget* mainWindow = nullptr, std::chrono::milliseconds interval = kHideAfter);

    // Without the progress bar: the message, shown and painted at once.
    void ShowWait(const QString& message);
    void BeginProgress(int minimum, int maximum, const QString& message);
    void StepProgress(int position, const QString& message);
    // The bar at its maximum, then the window closes and the bar hides.
    void EndProgress(const QString& message);
    // Progress of a transfer: position out of maximum (maximum 0 hides the bar).
    void ShowTransfer(long long position, long long maximum);

    QString Message() const;
    QLabel* Header() const { return header_; }
    QProgressBar* Progress() const { return progress_; }
    QTimer* Timer() const { return timer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowNow();
    void CentreOnMainWindow();
    void PaintHeader(const QColor& colour);

    QWidget* mainWindow_;
    QLabel* header_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* message_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace ardelio
