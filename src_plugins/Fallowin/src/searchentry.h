// One entry of the search window's page list: what a module registered. The
// page object stays its owner's; the pointer goes null when the owner deletes it.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

struct SearchEntry {
    QString caption;
    QPointer<QWidget> page;    // null for a separator or a page already gone
    bool separator = false;
    bool created = false;      // put into the window once, on its first selection
};
