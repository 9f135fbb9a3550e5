/*
 * Builds the help window by hand at fixed pixel positions on a white background: a bold 13 px
 * title over a horizontal rule, then each entry of kLines as a bold heading over its wrapped
 * action text, then three more labels starting at y 288.
 */
#include "app/HelpDialog.h"

#include <QFrame>
#include <QLabel>

#include "app/UiSupport.h"

namespace ardelio {

namespace {

// heading is a text number passed to UiText, or -1 to show fixedHeading instead; action is always
// a text number.
struct HelpLine {
    int heading;  // text number, -1 for a fixed text
    const char* fixedHeading;
    int action;
};

// The camera's controls, each a bold heading over what it does.
constexpr HelpLine kLines[] = {
    {60, nullptr, 61}, {62, nullptr, 63}, {-1, "ESC:", 64},
    {65, nullptr, 66}, {67, nullptr, 68}, {-1, "F5 / F6", 69},
};

}  // namespace

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
    setObjectName("Form6");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(UiText(41));
    setFixedSize(241, 273);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    QFont bold("Arial");
    bold.setBold(true);
    bold.setPixelSize(11);
    QFont plain("Arial");
    plain.setPixelSize(11);
    QFont headingFont = bold;
    headingFont.setPixelSize(13);

    auto* heading = new QLabel(UiText(59), this);
    heading->setObjectName("heading");
    heading->setGeometry(10, 8, 221, 20);
    heading->setFont(headingFont);
    auto* line = new QFrame(this);
    line->setGeometry(10, 30, 221, 2);
    line->setFrameShape(QFrame::HLine);

    // Each entry takes 14 px of heading, its action's wrapped height and a 4 px gap: with a
    // one-line action 14 px high, the first entry spans y 38 to 70.
    int y = 38;
    for (const HelpLine& entry : kLines) {
        auto* title =
            new QLabel(entry.heading >= 0 ? UiText(entry.heading) : QString(entry.fixedHeading), this);
        title->setGeometry(10, y, 221, 14);
        title->setFont(bold);
        auto* action = new QLabel(UiText(entry.action), this);
        action->setFont(plain);
        action->setWordWrap(true);
        // A long action takes a second line.
        const int height = action->heightForWidth(221);
        action->setGeometry(10, y + 14, 221, height);
        y += 14 + height + 4;
    }
    // Below the window's fixed size, as the form always had them.
    int below = 288;
    // Text 134 is 80 px tall and advances 84; the others are 32 px tall and advance 36, so the
    // three labels start at y 288, 324 and 408.
    for (const int number : {133, 134, 135}) {
        auto* label = new QLabel(UiText(number), this);
        label->setGeometry(10, below, 221, number == 134 ? 80 : 32);
        label->setWordWrap(true);
        label->setFont(number == 133 ? bold : plain);
        below += number == 134 ? 84 : 36;
    }
}

}  // namespace ardelio
