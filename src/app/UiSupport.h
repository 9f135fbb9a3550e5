#pragma once
// What the program's windows share: texts by number, the program's colours, the key filter of
// number fields and the accessible names of controls.

#include <QColor>
#include <QObject>
#include <QString>

class QWidget;

namespace ardelio {

// The path with its extension (the part after the last dot of the name) replaced, or added.
QString WithExtension(const QString& path, const QString& extension);

// The user-interface text with that number, as a QString.
QString UiText(int number);

inline const QColor kHeaderColour{197, 38, 32};
inline const QColor kPanelGrey{113, 113, 113};

// Lets only the digits 0 to 9 and backspace reach a field as typed characters; any other
// character (a pasting shortcut included) is dropped. Navigation and dialog keys pass.
class DigitKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Installs one filter, owned by the field.
    static void Install(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Gives every control of root that a user acts on and has no accessible name yet the name a
// screen reader should read: its caption, else its hint.
void NameControls(QWidget* root);

// The controls of root that a user acts on (buttons, fields, lists, clickable pictures).
QList<QWidget*> ActionableControls(QWidget* root);

}  // namespace ardelio
