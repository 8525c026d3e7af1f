// The eleven reports of the report centre in the order the toolbar draws
// them. A report whose view is not built yet has no class: its name is drawn
// and opens nothing.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

struct QMetaObject;

struct REPORT_ITEM {
    const QMetaObject *viewClass = nullptr;
    QString name;
    QRect rect;           // where the toolbar drew it last
    int hover = 0;        // drawn red while the mouse is over it
    int comparable = 1;   // its tab gets a tick box for the compare
};

namespace ReportList {

QList<REPORT_ITEM> Items();
// The name of the first report of that class; empty when there is none.
QString NameOf(const QMetaObject *viewClass);

} // namespace ReportList
