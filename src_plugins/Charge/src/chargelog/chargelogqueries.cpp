/*
 * Builds the receipt query and turns its rows into receipts, amounts and the texts shown beside
 * them. The window collects a whole run through ReadChargeLog, while the export takes batches from
 * StreamReceipts and calls ReadTexts itself; both go through ReadReceipt, so a figure means the
 * same in grid and workbook. The method list passed to the query must also be the one passed to
 * the reader, because the extra columns are selected and fetched from it. Items and card codes are
 * gathered by receipt id in separate statements.
 */
#include "chargelogqueries.h"

#include "receiptfigures.h"

#include "recordsetlease.h"
#include "sqlquote.h"

#include <cmath>

namespace ChargeLogQueries {

namespace {

constexpr int kChargeLogRefundType = 3;

const char *const kChargeLogReceiptColumns =
    "id,section,Client,fid,date,oper_time,fee_total,fee_need,payBefore,fee_fact,ispayed,fact_cash,"
    "fact_creditcard,fact_card,fact_bonus,note,plan,type,Receiver,Server,assist_server,Business";

double ChargeLogNumber(IDbRecordset *rs, const char *column)
{
    // A null field counts as 0, and so does text that is no number.
    const char *value = rs->GetField(column);
    return value ? QByteArray(value).toDouble() : 0.0;
}

void AppendChargeLogEntry(QHash<QString, QString> &texts, const QString &receipt, const QString &entry)
{
    QString &text = texts[receipt];
    // The separator goes only between entries: two items give "a*1 , b*2", a single one stays
    // "a*1".
    if (!text.isEmpty())
        text += QStringLiteral(" , ");
    text += entry;
}

} // namespace

QString BuildChargeLogQuery(const ChargeLogFilter &filter, const QList<PAY_METHOD> &methods)
{
    const QString column = filter.byPricingDate ? QStringLiteral("date") : QStringLiteral("oper_time");
    // The bounds are compared as text, so each is written in the form its column uses: date
    // without dashes, oper_time with them.
    const QString format = filter.byPricingDate ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyy-MM-dd");
    QString select = QString::fromLatin1(kChargeLogReceiptColumns);
    for (const PAY_METHOD &method : methods)
        if (method.enabled)
            select += QLatin1Char(',') + method.column;
    // The last day followed by "}" takes every time of that day.
    QString sql = QStringLiteral("select %1 from receipt where iscancel=0 and %2>=%3 and %2<=%4")
                      .arg(select, column, SqlQuote(filter.begin.toString(format)),
                           SqlQuote(filter.end.toString(format) + QLatin1Char('}')));
    // The column name goes in bare because it comes from the window's fixed table of staff kinds;
    // the id is a value and is quoted.
    if (filter.oneStaff)
        sql += QStringLiteral(" and %1=%2").arg(filter.staffColumn, SqlQuote(filter.staffId));
    // The branch condition must be a complete condition even when no branch is chosen, as it
    // follows "and" directly. Sorting by section first is what lets the grid close a branch with
    // one subtotal.
    sql += QStringLiteral(" and ") + filter.branchCondition + QStringLiteral(" order by section,fid");
    return sql;
}

// Reads the current row without moving on; the callers step through the recordset.
ChargeLogReceipt ReadReceipt(IDbRecordset *rs, const QList<PAY_METHOD> &methods)
{
    ChargeLogReceipt receipt;
    receipt.id = Recordset::Field(rs, "id");
    receipt.section = Recordset::Field(rs, "section");
    receipt.client = Recordset::Field(rs, "Client");
    receipt.fid = Recordset::Field(rs, "fid");
    receipt.date = Recordset::Field(rs, "date");
    receipt.operTime = Recordset::Field(rs, "oper_time");
    receipt.note = Recordset::Field(rs, "note");
    receipt.plan = Recordset::Field(rs, "plan");
    receipt.receiver = Recordset::Field(rs, "Receiver");
    receipt.server = Recordset::Field(rs, "Server");
    receipt.assistServer = Recordset::Field(rs, "assist_server");
    receipt.business = Recordset::Field(rs, "Business");
    // This has to be set before the first figure is taken, because the helper below passes it on
    // to decide how a column counts.
    receipt.paid = ChargeLogNumber(rs, "ispayed") != 0;
    receipt.refund = int(ChargeLogNumber(rs, "type")) == kChargeLogRefundType;
    const auto figure = [rs, &receipt](const QString &column) {
        return ReceiptFigures::Counted(column, receipt.paid, ChargeLogNumber(rs, column.toLatin1().constData()));
    };
    receipt.total = figure(QStringLiteral("fee_total"));
    receipt.need = figure(QStringLiteral("fee_need"));
    receipt.payBefore = figure(QStringLiteral("payBefore"));
    receipt.fact = figure(QStringLiteral("fee_fact"));
    receipt.cash = figure(QStringLiteral("fact_cash"));
    receipt.creditCard = figure(QStringLiteral("fact_creditcard"));
    receipt.card = figure(QStringLiteral("fact_card"));
    receipt.bonus = figure(QStringLiteral("fact_bonus"));
    // The same order and the same test for enabled as in the query, so each value falls under its
    // method's heading.
    for (const PAY_METHOD &method : methods)
        if (method.enabled)
            receipt.methods.push_back(figure(method.column));
    return receipt;
}

bool ReadReceipts(IDbRecordset *rs, const QString &sql, const QList<PAY_METHOD> &methods,
                  QList<ChargeLogReceipt> &receipts)
{
    // Only a negative result is a failure; a query that finds nothing returns true and leaves the
    // list as it was.
    if (Recordset::Query(rs, sql) < 0)
        return false;
    for (; !rs->IsEOF(); rs->MoveNext())
        receipts.append(ReadReceipt(rs, methods));
    return true;
}

// Hands the receipts over in groups so that only one group is in memory. With a batch size of 200,
// 450 rows arrive as 200, 200 and 50. A false from take stops the reading and becomes the result.
bool StreamReceipts(IDbRecordset *rs, const QString &sql, const QList<PAY_METHOD> &methods, qsizetype batchSize,
                    const std::function<bool(const QList<ChargeLogReceipt> &batch)> &take)
{
    if (!Recordset::QueryStream(rs, sql))
        return false;
    QList<ChargeLogReceipt> batch;
    batch.reserve(batchSize);
    for (; !rs->IsEOF(); rs->MoveNext()) {
        batch.append(ReadReceipt(rs, methods));
        if (batch.size() == batchSize) {
            if (!take(batch))
                return false;
            batch.clear();
        }
    }
    // The loop also ends when the connection breaks, so the error number is checked before the
    // last, shorter batch is handed over. An empty result succeeds without calling take.
    return rs->LastErrorNumber() == 0 && (batch.isEmpty() || take(batch));
}

std::vector<double> Amounts(const ChargeLogReceipt &r)
{
    // What is due is this receipt's own charge plus earlier debt paid along with it. A total of
    // 100, need 80, payBefore 20 and fact 90 give a discount of 20, a due sum of 100 and 10 still
    // owed. An unpaid receipt shows 0 owed.
    const double due = r.need + r.payBefore;
    // The order is that of the columns in grid and workbook, with the methods appended last. The
    // card figure includes the bonus, so the bonus is taken off to show the principal on its own.
    std::vector<double> amounts = {r.total,  r.total - r.need, r.paid ? due - r.fact : 0.0,
                                   due,      r.need,           r.payBefore,
                                   r.fact,   r.cash,           r.creditCard,
                                   r.card - r.bonus, r.bonus};
    amounts.insert(amounts.end(), r.methods.begin(), r.methods.end());
    return amounts;
}

bool PaidOtherThanDue(const ChargeLogReceipt &r)
{
    // The margin absorbs floating-point remainders. Paying too much counts as well as paying too
    // little, and an unpaid receipt never does.
    return r.paid && std::fabs(r.need + r.payBefore - r.fact) > 0.001;
}

namespace {

// Each receipt's lines in one fixed order, whichever key the server reads.
void ReadChargeLogItems(IDbRecordset *rs, const QString &ids, ChargeLogTexts &texts)
{
    // A failed or empty query adds nothing, so those receipts simply have no entry and show blank.
    // Sorting by receipt and id keeps the joined text the same from run to run.
    if (Recordset::Query(rs, QStringLiteral("select name,receipt,quantity from detail where receipt IN(%1) "
                                                "order by receipt,id")
                                     .arg(ids)) > 0)
        for (; !rs->IsEOF(); rs->MoveNext())
            AppendChargeLogEntry(texts.items, Recordset::Field(rs, "receipt"),
                                 Recordset::Field(rs, "name") + QLatin1Char('*') + Recordset::Field(rs, "quantity"));
}

// A database without the member-card table has no codes to show.
void ReadChargeLogCards(IDbRecordset *rs, const QString &sql, ChargeLogTexts &texts)
{
    if (Recordset::Query(rs, sql) > 0)
        for (; !rs->IsEOF(); rs->MoveNext())
            AppendChargeLogEntry(texts.cards, Recordset::Field(rs, "receipt"), Recordset::Field(rs, "code"));
}

} // namespace

// The card table has no key on its receipt, so each statement scans it
// whole: past one chunk it is read once and kept to the ids asked.
ChargeLogTexts ReadTexts(IDbRecordset *rs, const QStringList &receiptIds)
{
    ChargeLogTexts texts;
    // The ids go out in chunks to bound the length of each IN list; entries from all chunks gather
    // in the same hash.
    for (qsizetype first = 0; first < receiptIds.size(); first += kIdChunk)
        ReadChargeLogItems(rs, SqlQuoteList(receiptIds.mid(first, kIdChunk)), texts);
    if (receiptIds.isEmpty())
        return texts;
    if (receiptIds.size() <= kIdChunk) {
        ReadChargeLogCards(rs,
                           QStringLiteral("select code,receipt from tessimoroper where receipt IN(%1)")
                               .arg(SqlQuoteList(receiptIds)),
                           texts);
        return texts;
    }
    ChargeLogTexts every;
    ReadChargeLogCards(rs, QStringLiteral("select code,receipt from tessimoroper where receipt<>''"), every);
    // The full read brings codes of receipts outside this run, and only those asked for are copied
    // over. An id without a card gets no entry.
    for (const QString &id : receiptIds) {
        const auto found = every.cards.constFind(id);
        if (found != every.cards.constEnd())
            texts.cards.insert(id, *found);
    }
    return texts;
}

QHash<QString, QString> ReadPatientNames(IDbRecordset *rs, const QStringList &patientIds)
{
    // Ids the table does not know are absent from the result, which leaves the caller free to ask
    // elsewhere.
    QHash<QString, QString> names;
    for (qsizetype first = 0; first < patientIds.size(); first += kIdChunk) {
        const QString ids = SqlQuoteList(patientIds.mid(first, kIdChunk));
        if (Recordset::Query(rs, QStringLiteral("select id,name from patient where id IN(%1)").arg(ids)) > 0)
            for (; !rs->IsEOF(); rs->MoveNext())
                names.insert(Recordset::Field(rs, "id"), Recordset::Field(rs, "name"));
    }
    return names;
}

QStringList ReceiptIds(const QList<ChargeLogReceipt> &receipts)
{
    QStringList ids;
    ids.reserve(receipts.size());
    for (const ChargeLogReceipt &receipt : receipts)
        ids << receipt.id;
    return ids;
}

bool ReadChargeLog(IDbRecordset *rs, const ChargeLogFilter &filter, const QList<PAY_METHOD> &methods,
                   ChargeLogRun &run)
{
    // The receipts are read to the end first, which frees the same recordset for the texts. False
    // speaks of the receipts alone; a text query that fails only leaves its texts out.
    if (!ReadReceipts(rs, BuildChargeLogQuery(filter, methods), methods, run.receipts))
        return false;
    run.texts = ReadTexts(rs, ReceiptIds(run.receipts));
    return true;
}

} // namespace ChargeLogQueries
