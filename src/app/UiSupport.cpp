/*
 * Small helpers the windows share. They replace file extensions, fetch numbered texts, filter keys
 * in digit-only fields, and give accessible names to the controls that ActionableControls
 * collects.
 */
#include "app/UiSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "GlobalClasses/TextTable.h"

namespace ardelio {

// "a/plan.old" has suffix "old", so four characters are chopped and extension is appended to
// "a/plan". A path without a suffix just gets extension added, which should include its dot.
QString WithExtension(const QString& path, const QString& extension) {
    const QString suffix = QFileInfo(path).suffix();
    QString base = path;
    if (!suffix.isEmpty()) base.chop(suffix.size() + 1);
    return base + extension;
}

QString UiText(int number) {
    return QString::fromStdString(Text(number));
}

void DigitKeyFilter::Install(QWidget* field) {
    // The filter is parented to the field, so it is deleted with the field.
    field->installEventFilter(new DigitKeyFilter(field));
}

bool DigitKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Returning false lets these keys reach the field.
            return false;
        default:
            break;
    }
    // The paste shortcut is swallowed, so clipboard text cannot get past the digit check.
    if (key->matches(QKeySequence::Paste)) return true;
    const QString text = key->text();
    if (text.isEmpty()) return false;  // arrows, Home, Delete: no character
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return true;
    return false;
}

QList<QWidget*> ActionableControls(QWidget* root) {
    QList<QWidget*> controls;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool actionable = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractSlider*>(w) ||
                                qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                                w->property("clickable").toBool();
        // A spin box's own line edit is named through the spin box, a list's scroll bars by Qt.
        const bool part = qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QScrollBar*>(w);
        // Only controls that are actionable and not parts of another control are collected.
        if (actionable && !part) controls.push_back(w);
    }
    return controls;
}

void NameControls(QWidget* root) {
    for (QWidget* w : ActionableControls(root)) {
        // An existing accessible name is kept.
        if (!w->accessibleName().isEmpty()) continue;
        QString name;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) name = button->text();
        // A QLabel reaches this only through the "clickable" property.
        if (auto* label = qobject_cast<QLabel*>(w)) name = label->text();
        if (name.isEmpty()) name = w->toolTip();
        // Mnemonic markers are removed, so "&Save" becomes "Save".
        name.remove(u'&');
        w->setAccessibleName(name.trimmed());
    }
}

}  // namespace ardelio
