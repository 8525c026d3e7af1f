// See standardimport.h. The sheet is read through the workbook reader as a
// query of its one table.
#include "standardimport.h"

#include "pricelistdata.h"
#include "standardcache.h"
#include "standardrecord.h"

#include "columnlimits.h"
#include "formatamount.h"
#include "olbrecht.h"
#include "qzndatabase.h"
#include "recordsetlease.h"
#include "savefailure.h"
#include "sqlquote.h"
#include "systemtexts.h"
#include "transactionguard.h"

#include <functional>
#include <memory>

namespace StandardImport {

namespace {

bool OpenSheet(CQZNDataBase &book, const QString &path, const QString &sheet)
{
    const QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=%1; "
                                              "Extended Properties='Excel 8.0;HDR=YES;IMEX=1'")
                                   .arg(path);
    return book.Open(connection) && book.Query(QStringLiteral("select * from [%1$]").arg(sheet));
}

QString Cell(CQZNDataBase &book, const char *column)
{
    QString value;
    book.GetRs(QString::fromUtf8(column), value);
    return value;
}

// A price cell: empty is 0, anything else an amount of the shared rule, never
// negative (as typed in the standard's dialog).
std::optional<double> ImportedPrice(CQZNDataBase &book, const char *column)
{
    return ParseAmount(Cell(book, column).trimmed(), AmountRule::Payment());
}

// What a row came to.
enum class RowOutcome { Counted, Skipped, Failed };

// Runs row(book, recordset) for every row of the sheet in one transaction and
// counts the rows it counted; kNotOpened when the sheet cannot be read,
// kFailed (and nothing stored) when a row failed or the commit did. A run
// ended by a deadlock reads the sheet again from its first row, after
// restart has put back what row kept of the first run.
template <typename Row>
int CountRows(PFN_BUS_SEND busSend, const QString &path, const QString &sheet, Row row,
              const std::function<void()> &restart = {})
{
    CRecordsetLease recordset(busSend);
    int count = kFailed;
    const bool stored = CTransactionGuard::Run(recordset.Get(), [&] {
        if (restart)
            restart();
        CQZNDataBase book;
        if (!OpenSheet(book, path, sheet)) {
            count = kNotOpened;
            return false;
        }
        count = 0;
        for (; !book.IsEOF(); book.MoveNext()) {
            switch (row(book, recordset)) {
            case RowOutcome::Counted: ++count; break;
            case RowOutcome::Skipped: break;
            case RowOutcome::Failed: count = kFailed; return false;
            }
        }
        return true;
    });
    return stored || count == kNotOpened ? count : kFailed;
}

} // namespace

int StoreSheet(PFN_BUS_SEND busSend, int firstCode, const QString &path, const QString &sheet,
               const QString &categoryId, QList<CStandardRecord *> &stored, QStringList *refused)
{
    const qsizetype before = refused ? refused->size() : 0;
    QList<CStandardRecord *> made;
    int row = 1;   // the sheet's first row names the columns
    const int count = CountRows(busSend, path, sheet, [&](CQZNDataBase &book, CRecordsetLease &recordset) {
        ++row;
        const QString name = Cell(book, "项目名称");
        if (name.isEmpty())
            return RowOutcome::Skipped;
        std::optional<double> prices[4];
        const char *priceColumns[4] = {"单价", "单价2", "单价3", "单价4"};
        for (int k = 0; k < 4; ++k) {
            prices[k] = ImportedPrice(book, priceColumns[k]);
            if (!prices[k]) {
                if (refused)
                    *refused << QStringLiteral("第%1行【%2】：%3“%4”不是正确的金额")
                                    .arg(row)
                                    .arg(name, QString::fromUtf8(priceColumns[k]), Cell(book, priceColumns[k]));
                return RowOutcome::Skipped;
            }
        }
        auto record = std::make_unique<CStandardRecord>();
        QString id;
        BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
        record->SetId(id);
        record->SetName(name);
        record->SetSpell(COlbrecht::SearchKey(name, CColumnLimits::MaxLengthOnBus(busSend, QStringLiteral("standard"), QStringLiteral("spell"))));
        record->SetUnit(Cell(book, "单位"));
        record->SetPrice(*prices[0]);
        record->SetPrice2(*prices[1]);
        record->SetPrice3(*prices[2]);
        record->SetPrice4(*prices[3]);
        record->SetIntension(Cell(book, "项目内涵"));
        record->SetState(Cell(book, "说明"));
        record->SetNo(Cell(book, "编码"));
        record->SetAlias(Cell(book, "项目别名"));
        record->SetCode(firstCode + int(made.size()));
        record->SetCategory(categoryId);
        record->SetCanedit(0);
        if (!PriceListData::Insert(recordset.Get(), *record)) {
            // A value too long leaves its row out; any other failure the whole sheet.
            const QString why = SaveFailureText(busSend, record.get());
            if (!why.startsWith(QString::fromUtf8(SystemText::kTooLong)))
                return RowOutcome::Failed;
            if (refused)
                *refused << QStringLiteral("第%1行【%2】：%3").arg(row).arg(name, why);
            return RowOutcome::Skipped;
        }
        // Columns the sheet leaves to the table's defaults, as the cache reads them.
        record->SetSection(QString());
        record->SetFinance(QString());
        record->SetDiscount(0);
        record->SetBStop(0);
        made.append(record.release());
        return RowOutcome::Counted;
    }, [&] {
        qDeleteAll(made);
        made.clear();
        row = 1;
        if (refused)
            refused->resize(before);
    });
    if (count < 0) {
        qDeleteAll(made);
        if (refused && count == kFailed)
            refused->resize(before);
        return count;
    }
    stored += made;
    return count;
}

void Keep(CStandardCache &standards, const QList<CStandardRecord *> &stored)
{
    standards.GetStandards().append(stored);
}

int ImportSheet(PFN_BUS_SEND busSend, CStandardCache &standards, const QString &path, const QString &sheet,
                const QString &categoryId, QStringList *refused)
{
    QList<CStandardRecord *> stored;
    const int count = StoreSheet(busSend, standards.GetNextStandardCode(), path, sheet, categoryId, stored, refused);
    Keep(standards, stored);
    return count;
}

// The sheet names a standard by its 编码, which the import stores in No.
// Every marked row counts, whether or not a standard holds its code.
int ApplyStopFlags(PFN_BUS_SEND busSend, const QString &path, const QString &sheet)
{
    return CountRows(busSend, path, sheet, [](CQZNDataBase &book, CRecordsetLease &recordset) {
        if (Cell(book, "是否已停用").trimmed() != QStringLiteral("是"))
            return RowOutcome::Skipped;
        const QString number = Cell(book, "编码").trimmed();
        return recordset.Execute(QStringLiteral("update standard set bStop=1 where No=%1 and section=''")
                                     .arg(SqlQuote(CTableRecord::StoredForm(number))))
                   ? RowOutcome::Counted
                   : RowOutcome::Failed;
    });
}

} // namespace StandardImport
