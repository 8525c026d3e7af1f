// A view's row of command buttons made from a table: caption (UTF-8), object
// name and the receiver's slot each.
#pragma once

#include <QBoxLayout>
#include <QList>
#include <QPushButton>

#include <initializer_list>

template <class Receiver>
struct ButtonEntry {
    const char *caption;
    const char *name;
    void (Receiver::*action)();   // none: the caller connects it
};

// Adds the buttons to row in order, each a child of parent; returns them in order.
template <class Receiver>
QList<QPushButton *> AddButtons(QBoxLayout *row, QWidget *parent, Receiver *receiver,
                                std::initializer_list<ButtonEntry<Receiver>> entries)
{
    QList<QPushButton *> made;
    for (const ButtonEntry<Receiver> &entry : entries) {
        auto *button = new QPushButton(QString::fromUtf8(entry.caption), parent);
        button->setObjectName(QLatin1String(entry.name));
        if (entry.action)
            QObject::connect(button, &QPushButton::clicked, receiver, entry.action);
        row->addWidget(button);
        made.append(button);
    }
    return made;
}
