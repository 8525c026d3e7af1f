// Reading and setting a control's text by its kind.
#include "controltext.h"

#include <QAbstractButton>
#include <QColor>
#include <QPalette>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

// Tries the widget kinds in turn and returns the text of the first that fits; a null pointer or a
// widget of another kind gives an empty string.
QString ControlText(const QWidget *widget)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    if (auto *text = qobject_cast<const QLabel *>(widget))
        return text->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return QString();
}

// Same order of kinds as ControlText. A combo takes the text only when it is editable, as
// setEditText does nothing otherwise; another kind of widget is left alone.
void SetControlText(QWidget *widget, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        combo->setEditText(text);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
}

QWidget *FileControl(QMap<int, QWidget *> &controls, QWidget *widget, int id)
{
    // The object name carries the id as decimal text, so the widget can also be found by name;
    // filing a second widget under one id replaces the first in the map.
    widget->setObjectName(QString::number(id));
    controls.insert(id, widget);
    return widget;
}

void PlaceControl(QMap<int, QWidget *> &controls, QWidget *widget, int id, const QRect &rect)
{
    widget->setGeometry(rect);
    FileControl(controls, widget, id);
}

void ApplyChargeViewLook(QWidget *view)
{
    const QColor text(29, 83, 129);
    view->setAutoFillBackground(true);
    // Works on a copy of the view's own palette, so the colours not named here stay as they were.
    QPalette colours = view->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::ButtonText, text);
    view->setPalette(colours);
}
