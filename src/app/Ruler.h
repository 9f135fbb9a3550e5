#pragma once
// A measuring scale beside the plan: tick marks every minor step, a long tick with its number
// every major step, lined up with the plan's pixels through Scale (pixels per unit) and the pixel
// range. Drawn into a back buffer, then copied onto the widget.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

namespace ardelio {

enum class TRulerOrientation {
    TicksFromTop = 0,     // horizontal, numbers along the bottom
    TicksFromBottom = 1,  // horizontal, numbers along the top
    TicksFromLeft = 2,    // vertical, numbers turned along the right
    NoTicks = 3,          // vertical, background only
};

class TRuler : public QWidget {
    Q_OBJECT
public:
    explicit TRuler(QWidget* parent = nullptr);

    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    QColor BackColor() const { return backColor_; }
    void SetBackColor(const QColor& colour);
    QColor RulerColor() const { return rulerColor_; }
    void SetRulerColor(const QColor& colour);
    TRulerOrientation RulerOrientation() const { return orientation_; }
    void SetRulerOrientation(TRulerOrientation orientation);
    float Scale() const { return scale_; }
    void SetScale(double scale);

    float origin = 0;     // unit number at the start of the range
    int minorStep = 100;  // a tick every this many units
    int majorStep = 500;  // a long tick with its number every this many units
    int tickMargin = 2;   // pixels between the edge and the start of a tick
    int textMargin = 2;   // pixels between the numbers and the edge
    QFont rulerFont;

    // Pixels covered by the scale; -1 start means 0, -1 end the ruler's length.
    void SetPixelsRange(int start, int end);
    int RangeStart() const { return rangeStart_; }
    int RangeEnd() const { return rangeEnd_; }
    // Repaints asked for by the setters (each a widget update).
    int RepaintRequests() const { return repaintRequests_; }

    // Sizes the back buffer, fills it, draws the edge and the ticks, and copies it onto painter.
    void DrawBackground(QPainter& painter);
    void DrawTicks(QPainter& painter);
    // The text at (x, y) (its top-left before turning) turned by angle degrees counter-clockwise.
    void DrawRotatedText(QPainter& painter, int angle, const QString& text, int y, int x);
    const QImage& BackBuffer() const { return backBuffer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Repaint();
    int Length() const;
    int ResolvedStart() const { return rangeStart_ < 0 ? 0 : rangeStart_; }
    int ResolvedEnd() const { return rangeEnd_ < 0 ? Length() : rangeEnd_; }

    bool flat_ = false;
    bool enabled_ = true;
    QColor backColor_;
    QColor rulerColor_;
    TRulerOrientation orientation_ = TRulerOrientation::TicksFromTop;
    float scale_ = 0.3f;
    int rangeStart_ = -1;
    int rangeEnd_ = -1;
    int repaintRequests_ = 0;
    QImage backBuffer_;
};

}  // namespace ardelio
