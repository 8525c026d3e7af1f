// Statements of the ledger queries.
#include "stockqueries.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "stockcompute.h"

namespace StockQueries {

namespace {

// Reads the ledger, batch and sheet tables and turns their rows into plain structures for the
// caller; nothing is written. Each query function leases its own recordset, returns false when the
// lease fails, and appends to the caller's list without clearing it, so a reused list keeps its
// old rows. Rows are copied field by field, through ReadSheet and ReadExpiring where two queries
// share a shape. Dates are compared as text, which holds only while both sides have the same
// year-first form.
constexpr int kStockIn = 1;

// Fixed width with the year first, so text order is calendar order: 5 March 2024 becomes
// '20240305', quotes included.
QString Day(const QDate &date)
{
    return SqlQuote(date.toString(QStringLiteral("yyyyMMdd")));
}

double Number(CRecordsetLease &recordset, const char *column)
{
    return recordset.Field(column).toDouble();
}

// Reads the current row and does not move on; the calling loop does that.
Sheet ReadSheet(CRecordsetLease &recordset)
{
    Sheet sheet;
    sheet.id = recordset.Field("id");
    sheet.number = recordset.Field("number");
    sheet.date = recordset.Field("date");
    sheet.receiver = recordset.Field("receiver");
    sheet.provider = recordset.Field("provider");
    sheet.operatorId = recordset.Field("operator");
    sheet.note = recordset.Field("note");
    sheet.type = recordset.Field("type").toInt();
    sheet.total = Number(recordset, "total");
    return sheet;
}

} // namespace

// Must agree with Accumulate in the stock computations, or the history would end on another stock
// than the stored one. Type 1 with quantity 10 and gift 2 gives 12, type 2 with quantity 3 gives
// -3 whatever its gift, and an unknown type gives 0.
double StockEffect(int type, double quantity, double gift)
{
    return StockCompute::StockSign(type) * (type == kStockIn ? quantity + gift : quantity);
}

bool ItemHistory(PFN_BUS_SEND busSend, const QString &itemId, const QString &batch, bool batchMode,
                 QList<LedgerLine> *lines)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    QString sql = QStringLiteral("select date,type,provider,price,price_out,quantity,gift,receiver,operator from resInfo where res=%1")
                      .arg(SqlQuote(itemId));
    // The clause fills its own placeholder before it is appended, so a percent sign in the item id
    // is not replaced by the batch.
    if (batchMode)
        sql += QStringLiteral(" and batch=%1").arg(SqlQuote(batch));
    sql += QStringLiteral(" and section='' order by date,number");   // one day's lines in the order written
    if (recordset.Query(sql) <= 0)
        return true;
    // The running stock starts at 0, so the query must begin with the item's first line; a lower
    // date limit would shift every stockAfter. In batch mode it is the stock of that batch alone.
    double stock = 0;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        LedgerLine line;
        line.date = recordset.Field("date");
        line.provider = recordset.Field("provider");
        line.receiver = recordset.Field("receiver");
        line.operatorId = recordset.Field("operator");
        line.type = recordset.Field("type").toInt();
        line.price = Number(recordset, "price");
        line.priceOut = Number(recordset, "price_out");
        line.quantity = Number(recordset, "quantity");
        line.gift = Number(recordset, "gift");
        // A stock-in of 10 with gift 2 followed by an issue of 3 shows 12, then 9.
        stock += StockEffect(line.type, line.quantity, line.gift);
        line.stockAfter = stock;
        lines->append(line);
    }
    return true;
}

// Both days are included. Merged gives one line per supplier and item name with the quantities
// summed, otherwise one per ledger line. Gift units are not part of the quantity in either form.
bool SupplierStatistic(PFN_BUS_SEND busSend, const QDate &from, const QDate &to, bool merged, QList<SupplyLine> *lines)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    const QString sql = merged
        ? QStringLiteral("select name,sum(quantity) as quantity,unit,size,provider from resinfo where type=1 and date>=%1 and date<=%2 group by provider,name")
        : QStringLiteral("select name,quantity,unit,size,date,price,batch,validdate,provider from resinfo where type=1 and date>=%1 and date<=%2 order by provider");
    // Both statements have the same two placeholders in the same order, so one call fills
    // whichever was chosen.
    if (recordset.Query(sql.arg(Day(from), Day(to))) <= 0)
        return true;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        SupplyLine line;
        line.provider = recordset.Field("provider");
        line.name = recordset.Field("name");
        line.unit = recordset.Field("unit");
        line.size = recordset.Field("size");
        line.quantity = Number(recordset, "quantity");
        // The merged statement does not select these columns, so the fields keep their defaults.
        if (!merged) {
            line.date = recordset.Field("date");
            line.price = Number(recordset, "price");
            line.batch = recordset.Field("batch");
            line.validdate = recordset.Field("validdate");
        }
        lines->append(line);
    }
    return true;
}

namespace {

// Expects a query that has just found rows and reads from the current one to the end. Both expiry
// queries select whole rows, which gives it every column it asks for.
void ReadExpiring(CRecordsetLease &recordset, QList<ExpiringBatch> *batches)
{
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        ExpiringBatch batch;
        batch.item = recordset.Field("resid");
        batch.no = recordset.Field("no");
        batch.brand = recordset.Field("brand");
        batch.size = recordset.Field("size");
        batch.unit = recordset.Field("unit");
        batch.price = Number(recordset, "price");
        batch.quantity = Number(recordset, "quantity");
        batch.date = recordset.Field("date");
        batch.validdate = recordset.Field("validdate");
        batch.srcBatch = recordset.Field("srcBatch");
        batch.producer = recordset.Field("producer");
        batch.regist = recordset.Field("regist");
        batch.licence = recordset.Field("licence");
        batches->append(batch);
    }
}

} // namespace

bool ExpiringBatches(PFN_BUS_SEND busSend, const QString &until, QList<ExpiringBatch> *batches)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    // With a length of 0 both sides of the comparison below would be empty text, and every dated
    // batch in stock would match.
    if (until.isEmpty())
        return true;
    // The stored date cut to the typed length, so a month finds its days.
    const QString sql = QStringLiteral("select * from rescode_mx where quantity>0.001 and validdate!='' and left(validdate,%1)<=%2 and section=''")
                            .arg(until.size())
                            .arg(SqlQuote(until));
    if (recordset.Query(sql) > 0)
        ReadExpiring(recordset, batches);
    return true;
}

// Compares the whole stored date, so day must be written in full: a longer text with the same
// beginning sorts after a shorter one, and "202403" would miss the days of that month. The latest
// expiry comes first.
bool ExpiringByDay(PFN_BUS_SEND busSend, const QString &day, QList<ExpiringBatch> *batches)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    // Quantities are single-precision: 0.001 is stored a little above itself.
    if (recordset.Query(QStringLiteral("select * from rescode_mx where validdate<=%1 and validdate!='' and round(quantity,4)>0.001 "
                                       "order by validdate desc")
                            .arg(SqlQuote(day)))
        > 0)
        ReadExpiring(recordset, batches);
    return true;
}

bool SheetsInRange(PFN_BUS_SEND busSend, const QDate &from, const QDate &to, int type, QList<Sheet> *sheets)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    QString sql = QStringLiteral("select * from store_sheet where date >= %1 and date <= %2").arg(Day(from), Day(to));
    // Type 0 asks for sheets of every type.
    if (type)
        sql += QStringLiteral(" and type=%1").arg(type);
    if (recordset.Query(sql) <= 0)
        return true;
    for (; !recordset->IsEOF(); recordset->MoveNext())
        sheets->append(ReadSheet(recordset));
    return true;
}

// All of the patient's sheets without limit of date or type. The statement asks for no order, so a
// caller that needs one has to sort.
bool SheetsOfPatient(PFN_BUS_SEND busSend, const QString &patientId, QList<Sheet> *sheets)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    if (recordset.Query(QStringLiteral("select * from store_sheet where patient=%1").arg(SqlQuote(patientId))) <= 0)
        return true;
    for (; !recordset->IsEOF(); recordset->MoveNext())
        sheets->append(ReadSheet(recordset));
    return true;
}

// The lines come in whatever order the database returns them. The prices are those stored on the
// ledger line, not the item's current ones.
bool LinesOfSheet(PFN_BUS_SEND busSend, const QString &sheetId, QList<SheetLine> *lines)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    if (recordset.Query(QStringLiteral("select * from resInfo where sheet=%1").arg(SqlQuote(sheetId))) <= 0)
        return true;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        SheetLine line;
        line.name = recordset.Field("name");
        line.batch = recordset.Field("batch");
        line.brand = recordset.Field("brand");
        line.size = recordset.Field("size");
        line.unit = recordset.Field("unit");
        line.price = Number(recordset, "price");
        line.priceOut = Number(recordset, "price_out");
        line.quantity = Number(recordset, "quantity");
        lines->append(line);
    }
    return true;
}

// Pads to six digits: " 42 " becomes "000042", while a longer number such as 1234567 is kept
// whole. Text that is not an integer reads as 0 and gives "000000".
QString SheetNumber(const QString &number)
{
    return QStringLiteral("%1").arg(number.trimmed().toInt(), 6, 10, QLatin1Char('0'));
}

} // namespace StockQueries
