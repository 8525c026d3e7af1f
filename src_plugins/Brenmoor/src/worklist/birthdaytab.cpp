#include "birthdaytab.h"

#include "patientbus.h"

#include "gridctrl.h"
#include "sqlquote.h"

#include <QDate>
#include "recordsetlease.h"

namespace {

constexpr int kColumns = 5;
constexpr unsigned kCentredSingleLine = 37;
const QColor kBackground(230, 240, 230);

QString DashedDate(const QString &date)
{
    if (date.size() != 8)
        return date;
    return date.left(4) + u'-' + date.mid(4, 2) + u'-' + date.mid(6);
}

void SetHeader(CGridCtrl *grid)
{
    grid->SetColumnCount(kColumns);
    grid->SetRowCount(2);
    grid->SetCellCombine(0, 0, 0, kColumns - 1);
    grid->SetItemText(0, 0, QStringLiteral("生日为今天的患者"));
    grid->SetRowHeight(0, 25);
    const char *captions[kColumns] = {"病历号", "姓名", "手机号", "电话", "生日"};
    for (int col = 0; col < kColumns; ++col) {
        grid->SetItemText(1, col, QString::fromUtf8(captions[col]));
        grid->SetColumnWidth(col, 100);
    }
}

} // namespace

void FillBirthdayTab(CGridCtrl *grid)
{
    if (!grid)
        return;
    grid->DeleteAllItems();
    SetHeader(grid);
    CRecordsetLease lease(PatientBus());
    if (IDbRecordset *rs = lease.Get()) {
        const QString today = QDate::currentDate().toString(QStringLiteral("MMdd"));
        const QString sql = QStringLiteral("select id,name,str1,mobile,phone,birthdaydate from patient where "
                                           "birthdaydate like %1")
                                .arg(SqlQuote(QStringLiteral("____") + today));
        if (rs->Query(sql.toUtf8().constData()) > 0)
            for (; !rs->IsEOF(); rs->MoveNext()) {
                const int row = grid->GetRowCount();
                grid->SetRowCount(row + 1);
                grid->SetItemText(row, 0, Field(rs, "str1"));
                grid->SetCellName(row, 0, Field(rs, "id"));
                grid->SetItemText(row, 1, Field(rs, "name"));
                grid->SetItemText(row, 2, Field(rs, "mobile"));
                grid->SetItemText(row, 3, Field(rs, "phone"));
                grid->SetItemText(row, 4, DashedDate(Field(rs, "birthdaydate")));
            }
    }
    for (int row = 0; row < grid->GetRowCount(); ++row)
        for (int col = 0; col < kColumns; ++col) {
            grid->SetItemBkColour(row, col, kBackground);
            grid->SetItemFormat(row, col, kCentredSingleLine);
        }
}
