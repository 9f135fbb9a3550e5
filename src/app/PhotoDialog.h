#pragma once
// The photo of the 3D view: rendered on a worker thread from a copy of the scene, shown as it
// refines (a first picture at once, then better ones with the time left), stopped at any moment,
// rendered again at another size and saved as JPEG or PNG, the saving on a worker too.

#include <QDialog>
#include <QImage>
#include <QSize>

#include <atomic>
#include <thread>

#include "photo/PhotoScene.h"
#include "photo/ProgressivePhoto.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace ardelio {

class PhotoDialog : public QDialog {
    Q_OBJECT
public:
    // Starts rendering at once at the first size (1280×720); viewSize is offered as the third.
    PhotoDialog(photo::PhotoScene scene, QSize viewSize, QWidget* parent = nullptr,
                photo::PhotoBudget budget = {});
    ~PhotoDialog() override;

    bool IsRendering() const { return rendering_; }
    // The picture shown, at the photo's size; null before the first.
    const QImage& Picture() const { return picture_; }
    QString Status() const;
    // Writes the picture shown (JPEG or PNG by the extension) on a worker; Saved tells how it went.
    void SaveTo(const QString& path);

signals:
    void FrameShown();
    void RenderingEnded();
    void Saved(bool succeeded);

private:
    void Start();
    void Stop();
    void ShowFrame(const QImage& image, const photo::PhotoFrame& frame, int generation);
    void ShowPicture();
    void ChooseFileAndSave();
    QSize ChosenSize() const;
    void resizeEvent(QResizeEvent* event) override;

    photo::PhotoScene scene_;  // kept to render again at another size
    photo::PhotoBudget budget_;
    QSize viewSize_;
    std::thread worker_, saver_;
    std::atomic<bool> cancel_{false};
    int generation_ = 0;  // frames of an earlier start are dropped
    bool rendering_ = false;
    QImage picture_;
    QLabel* pictureLabel_ = nullptr;
    QLabel* status_ = nullptr;
    QComboBox* size_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* again_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace ardelio
