// What the three lists of the work list share: a header row of centred
// captions over columns of fixed widths, and rows found by the id kept in a
// hidden cell name.
#pragma once

#include <QList>
#include <QString>

class CGridCtrl;

struct LIST_COLUMN {
    const char *header;
    int width;
};

// One fixed header row (and fixedColumns fixed columns) with the captions centred.
void SetupListColumns(CGridCtrl *grid, const QList<LIST_COLUMN> &columns, int rowHeight, bool headerSort,
                      int fixedColumns = 0);
// The first row below the header whose hidden name in col is id; -1 for none or an empty id.
int FindNamedRow(const CGridCtrl *grid, int col, const QString &id);
