// A view's row of command buttons made from a table: caption (UTF-8), object
// name and the receiver's slot each.
#pragma once

#include <QBoxLayout>
#include <QList>
#include <QPushButton>

#include <initializer_list>

template <class Receiver>
struct ButtonSpec {
    const char *caption;
    const char *name;
    void (Receiver::*action)();   // none: the caller connects it
};

// Adds the buttons to row in order, each a child of parent; returns them in order.
template <class Receiver>
QList<QPushButton *> AddButtons(QBoxLayout *row, QWidget *parent, Receiver *receiver,
                                std::initializer_list<ButtonSpec<Receiver>> specs)
{
    QList<QPushButton *> made;
    for (const ButtonSpec<Receiver> &spec : specs) {
        auto *button = new QPushButton(QString::fromUtf8(spec.caption), parent);
        button->setObjectName(QLatin1String(spec.name));
        if (spec.action)
            QObject::connect(button, &QPushButton::clicked, receiver, spec.action);
        row->addWidget(button);
        made.append(button);
    }
    return made;
}
