/*
 * Fills a reminder grid with the patients whose birthday falls on the current day of the local
 * clock. The header is set before the query, so the tab has its columns even when no recordset is
 * available or nobody matches.
 */
#include "birthdaytab.h"

#include "listdate.h"
#include "patientbus.h"
#include "patienthelpers.h"
#include "worklistqueries.h"

#include "gridctrl.h"
#include "recordsetlease.h"
#include "remindtab.h"

#include <QDate>

namespace {

const QColor kBirthdayBackground(230, 240, 230);

} // namespace

void FillBirthdayTab(CGridCtrl *grid)
{
    if (!grid)
        return;
    SetRemindTabHeader(grid, QStringLiteral("生日为今天的患者"),
                       {{"病历号", 100}, {"姓名", 100}, {"手机号", 100}, {"电话", 100}, {"生日", 100}});
    CRecordsetLease lease(PatientBus());
    if (IDbRecordset *rs = lease.Get()) {
        // Month and day only, so the year of birth plays no part: 5 March gives 0305.
        const QString today = QDate::currentDate().toString(QStringLiteral("MMdd"));
        if (WorkListQueries::BirthdaysOn(rs, today) > 0)
            for (; !rs->IsEOF(); rs->MoveNext()) {
                const int row = AddRemindRow(grid);
                grid->SetItemText(row, 0, Field(rs, "str1"));
                // The cell shows str1 but carries the patient's id as its name.
                grid->SetCellName(row, 0, Field(rs, "id"));
                grid->SetItemText(row, 1, Field(rs, "name"));
                grid->SetItemText(row, 2, Field(rs, "mobile"));
                grid->SetItemText(row, 3, Field(rs, "phone"));
                grid->SetItemText(row, 4, ListDate(Field(rs, "birthdaydate")));
            }
    }
    PaintRemindTab(grid, kBirthdayBackground);
}
