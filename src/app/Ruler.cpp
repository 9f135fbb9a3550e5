/*
 * Draws a ruler widget: tick marks and numbers along one edge, each unit scale_ pixels apart, or a
 * plain strip for NoTicks. Each setter repaints only when its value changes, and SetPixelsRange
 * limits the pixel span the ticks cover. Painting goes through a back buffer the size of the
 * widget: background, optional raised edge, then ticks, copied to the screen in one drawImage.
 */
#include "app/Ruler.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace ardelio {

namespace {

// A scale so small that its ticks could never all be visited ends the drawing instead.
constexpr long long kMaxTickSteps = 4'000'000;

}  // namespace

TRuler::TRuler(QWidget* parent) : QWidget(parent) {
    backColor_ = palette().color(QPalette::Button);
    rulerColor_ = palette().color(QPalette::ButtonText);
    rulerFont = QFont("Arial");
    rulerFont.setPixelSize(11);
    // The widget paints every pixel itself, so Qt does not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TRuler::Repaint() {
    ++repaintRequests_;
    update();
}

void TRuler::SetFlat(bool flat) {
    if (flat == flat_) return;
    flat_ = flat;
    Repaint();
}

void TRuler::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Repaint();
}

void TRuler::SetBackColor(const QColor& colour) {
    if (colour == backColor_) return;
    backColor_ = colour;
    Repaint();
}

void TRuler::SetRulerColor(const QColor& colour) {
    if (colour == rulerColor_) return;
    rulerColor_ = colour;
    Repaint();
}

void TRuler::SetRulerOrientation(TRulerOrientation orientation) {
    // The range is reset even when the orientation does not change.
    rangeStart_ = rangeEnd_ = -1;
    if (orientation == orientation_) return;
    orientation_ = orientation;
    Repaint();
}

void TRuler::SetScale(double scale) {
    const float value = static_cast<float>(scale);
    if (value == scale_) return;
    scale_ = value;
    Repaint();
}

int TRuler::Length() const {
    const bool vertical =
        orientation_ == TRulerOrientation::TicksFromLeft || orientation_ == TRulerOrientation::NoTicks;
    return vertical ? height() : width();
}

void TRuler::SetPixelsRange(int start, int end) {
    // Negative values are stored as given, without a repaint.
    if (start < 0 || end < 0) {
        rangeStart_ = start;
        rangeEnd_ = end;
        return;
    }
    const bool vertical =
        orientation_ == TRulerOrientation::TicksFromLeft || orientation_ == TRulerOrientation::NoTicks;
    // The end is accepted only while the widget extends past the current end, and the start only
    // if it lies before that end. For example, after an orientation change (end −1) on a
    // 400-pixel-wide ruler, end 300 is taken and then start 50, since 50 < 300.
    if (width() > rangeEnd_ || (vertical && height() > rangeEnd_)) rangeEnd_ = end;
    if (start < rangeEnd_) rangeStart_ = start;
    Repaint();
}

void TRuler::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (enabled_)
        DrawBackground(painter);
    else
        painter.fillRect(event->rect(), palette().brush(QPalette::Window));
}

void TRuler::DrawBackground(QPainter& target) {
    // The buffer is reallocated only when the widget size changes. A zero-size widget gives a null
    // image and nothing is drawn.
    if (backBuffer_.size() != size()) backBuffer_ = QImage(size(), QImage::Format_RGB32);
    if (backBuffer_.isNull()) return;
    backBuffer_.fill(backColor_);
    {
        // The painter is scoped so it has finished with the buffer before the buffer is drawn to
        // the screen.
        QPainter painter(&backBuffer_);
        if (!flat_) {
            // The raised edge: light above and left, shadow below and right.
            const int w = width() - 1, h = height() - 1;
            painter.setPen(backColor_.lighter(150));
            painter.drawLine(0, 0, w, 0);
            painter.drawLine(0, 0, 0, h);
            painter.setPen(backColor_.darker(150));
            painter.drawLine(0, h, w, h);
            painter.drawLine(w, 0, w, h);
        }
        DrawTicks(painter);
    }
    target.drawImage(0, 0, backBuffer_);
}

void TRuler::DrawRotatedText(QPainter& painter, int angle, const QString& text, int y, int x) {
    painter.save();
    painter.translate(x, y);
    // A 90 rotation turns the text to run upward. Drawing at the ascent places the top of the text
    // at the given point.
    painter.rotate(-angle);
    painter.drawText(0, QFontMetrics(painter.font()).ascent(), text);
    painter.restore();
}

void TRuler::DrawTicks(QPainter& painter) {
    if (orientation_ == TRulerOrientation::NoTicks) return;
    // Without a positive scale the ticks would never advance.
    if (!(scale_ > 0) || !std::isfinite(scale_) || minorStep == 0) return;
    painter.setFont(rulerFont);
    painter.setPen(QPen(rulerColor_, 1));
    const QFontMetrics metrics(rulerFont);
    const int th = metrics.boundingRect("0").height();
    // f is the band kept free for the labels: the margin, one digit's height and a pixel. Short
    // ticks stop 10 pixels before that band.
    const int f = textMargin + th + 1;
    const int w = width(), h = height();
    const float end = static_cast<float>(ResolvedEnd());
    float pos = static_cast<float>(ResolvedStart());
    long long number = static_cast<long long>(origin);
    // Each step moves one unit: number goes up by one and pos by scale_. For example, with scale
    // 2.5, origin 0, minorStep 5 and majorStep 10 from pixel 0, number 0 gets a long tick and a
    // label at 0, 5 gets a short tick at 12.5, and 10 gets a long tick at 25.
    for (long long steps = 0; pos < end && steps < kMaxTickSteps; ++steps, ++number, pos += scale_) {
        if (number % minorStep != 0) continue;
        const int p = static_cast<int>(pos);
        // Position 0 always gets a long tick. A zero majorStep marks nothing else long and never
        // divides by zero.
        const bool isLong = pos == 0 || (majorStep != 0 && number % majorStep == 0);
        const QString text = QString::number(number);
        const int textWidth = metrics.horizontalAdvance(text);
        switch (orientation_) {
            case TRulerOrientation::TicksFromTop:
                painter.drawLine(p, tickMargin, p, isLong ? h - f : h - f - 10);
                if (isLong)
                    painter.drawText(static_cast<int>(pos - textWidth / 2.0),
                                     h - textMargin - th + metrics.ascent(), text);
                break;
            case TRulerOrientation::TicksFromBottom:
                if (isLong) {
                    painter.drawText(static_cast<int>(pos - textWidth / 2.0), textMargin + metrics.ascent(),
                                     text);
                    painter.drawLine(p, f, p, h - tickMargin);
                } else {
                    painter.drawLine(p, h - 10, p, h - tickMargin);
                }
                break;
            case TRulerOrientation::TicksFromLeft:
                painter.drawLine(tickMargin, p, isLong ? w - f : w - f - 10, p);
                if (isLong)
                    DrawRotatedText(painter, 90, text, static_cast<int>(pos + textWidth / 2.0),
                                    w - textMargin - th);
                break;
            case TRulerOrientation::NoTicks:
                break;
        }
    }
}

}  // namespace ardelio
