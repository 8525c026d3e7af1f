// See smsbutton.h.
#include "smsbutton.h"

#include <QLayout>
#include <QPushButton>

// Creates a named button, adds it to the layout and returns it for connecting; with autoDefault
// off, Enter in a dialog does not press it.
QPushButton *AddSmsButton(QLayout *layout, const char *text, const char *name)
{
    auto *button = new QPushButton(QString::fromUtf8(text));
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}
