// The layout every reminder tab shares: a title row across all columns, a
// row of headings, then one row per reminder, every cell in the tab's
// colour and centred on one line.
#pragma once

#include <QColor>
#include <QString>

#include <vector>

class CGridCtrl;

struct RemindColumn {
    const char *caption;
    int width;
};

// The grid emptied down to the title and heading rows.
void SetRemindTabHeader(CGridCtrl *grid, const QString &title, const std::vector<RemindColumn> &columns);
// A new last row; returns its index.
int AddRemindRow(CGridCtrl *grid);
void PaintRemindTab(CGridCtrl *grid, const QColor &background);
