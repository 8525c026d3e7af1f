// The tab names registered since the last login, in the order they came,
// and the name of the tab the window selects when it is built.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct RemindTabs {
    QList<QByteArray> names;   // a name registered twice is two tabs
    QString defaultName;       // Remind/DefaultString of Config.xml; empty: none preferred
};
