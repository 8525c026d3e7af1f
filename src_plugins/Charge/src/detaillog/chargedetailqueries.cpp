/*
 * Builds the SQL of the charge detail log and of the debt list from the chosen filters, and turns
 * the result rows into DetailRow and DebtRow values. StreamDetailLog runs its statements one after
 * another on the one recordset it is given. The visits come first, so that a line can be stamped
 * with its visit kind as it is read; then the charged lines, handed on at once; then the
 * repayments, held back until a further query has found the numbers of the receipts they repay.
 * ReadDetailLog is that same read with a sink that appends to a list. ReadDebts stands apart with
 * one statement of its own.
 */
#include "chargedetailqueries.h"

#include "visitkinds.h"

#include "recordsetlease.h"
#include "sqlquote.h"

#include <QHash>
#include <QStringList>

namespace ChargeDetailQueries {

namespace {

const char kDetailHiddenPhone[] = "******";

// Common head of the item and the repayment statement. It ends in a comma, so a statement using it
// must go on with a column of its own. The aliases keep the receipt's id apart from the patient's,
// and the patient's name apart from the line's.
const char kDetailReceiptColumns[] =
    "select a.id as receiptid,a.original,a.section,a.receiver,a.oper_time,a.fid,a.Server,a.plan,a.note,a.type,"
    "a.Business,a.assist_server,b.id as patid,b.name as patname,b.mobile,b.phone,b.howknow,b.address,"
    "b.birthdaydate,b.str1,b.sex,";

double DetailNumber(IDbRecordset *rs, const char *column)
{
    const char *value = rs->GetField(column);
    return value ? QByteArrayView(value).toDouble() : 0.0;
}

// The receipt range, staff and branch conditions every statement shares.
QString DetailWhere(const DetailFilter &filter)
{
    // Times are compared as text, and '}' sorts after the space that follows the day in a stored
    // time. With an end of 2024-05-31 the bound is "2024-05-31}", so "2024-05-31 23:59:59" is
    // still inside and "2024-06-01 00:00:00" is not.
    QString where = QStringLiteral("a.oper_time>=%1 and a.oper_time<=%2 and a.ispayed=1 and a.iscancel=0")
                        .arg(SqlQuote(filter.begin.toString(QStringLiteral("yyyy-MM-dd"))),
                             SqlQuote(filter.end.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('}')));
    // The column name goes in unquoted, so it has to be one of the fixed names given in
    // DetailFilter; the id is quoted as a value.
    if (filter.oneStaff)
        where += QStringLiteral(" and a.%1=%2").arg(filter.staffColumn, SqlQuote(filter.staffId));
    // The branch condition must be a whole condition: an empty one would leave the statement
    // ending in "and".
    return where + QStringLiteral(" and ") + filter.branchCondition;
}

// Reads just the columns named in kDetailReceiptColumns, which is why the item and the repayment
// reader can share it; a column added there is filled in here.
void ReadDetailReceipt(IDbRecordset *rs, bool showPhones, DetailRow &row)
{
    row.receiptId = Recordset::Field(rs, "receiptid");
    row.original = Recordset::Field(rs, "original");
    row.section = Recordset::Field(rs, "section");
    row.receiver = Recordset::Field(rs, "receiver");
    row.operTime = Recordset::Field(rs, "oper_time");
    row.fid = Recordset::Field(rs, "fid");
    row.server = Recordset::Field(rs, "Server");
    row.plan = Recordset::Field(rs, "plan");
    row.note = Recordset::Field(rs, "note");
    row.refund = int(DetailNumber(rs, "type")) == kDetailRefundType;
    row.business = Recordset::Field(rs, "Business");
    row.assistServer = Recordset::Field(rs, "assist_server");
    row.patientId = Recordset::Field(rs, "patid");
    row.patientName = Recordset::Field(rs, "patname");
    // The mask replaces the number before the row is handed on, so a sink or workbook never
    // receives the real one. An empty number is masked too.
    row.mobile = showPhones ? Recordset::Field(rs, "mobile") : QString::fromLatin1(kDetailHiddenPhone);
    row.phone = showPhones ? Recordset::Field(rs, "phone") : QString::fromLatin1(kDetailHiddenPhone);
    row.howknow = Recordset::Field(rs, "howknow");
    row.address = Recordset::Field(rs, "address");
    row.birthday = Recordset::Field(rs, "birthdaydate");
    row.number = Recordset::Field(rs, "str1");
    row.sex = Recordset::Field(rs, "sex");
}

// The repaid receipts' numbers into the repayment rows, asked in chunks so
// that no id list grows without bound.
void NoteRepaidReceipts(IDbRecordset *rs, QList<DetailRow> &rows)
{
    // Maps a repaid receipt's id to the indexes of the rows that repay it, while the list holds
    // each id once. If rows 0 and 2 repay the same receipt, it is asked for once and both rows get
    // the note.
    QHash<QString, QList<qsizetype>> byRepaid;
    QStringList repaid;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].repay.isEmpty())
            continue;
        // An empty list means the id is met for the first time. The reference is used up within
        // this pass, since a later insertion into the hash could move the list.
        QList<qsizetype> &noted = byRepaid[rows[i].repay];
        if (noted.isEmpty())
            repaid << rows[i].repay;
        noted << i;
    }
    // With 2500 ids this makes three queries of 1000, 1000 and 500; mid() cuts the last chunk
    // short by itself.
    for (qsizetype first = 0; first < repaid.size(); first += kRepaidIdChunk) {
        const QString sql = QStringLiteral("select id, fid from receipt where id IN(%1)")
                                .arg(SqlQuoteList(repaid.mid(first, kRepaidIdChunk)));
        // A chunk that fails or finds nothing leaves its rows with an empty repayNote, and the
        // next chunks are still asked.
        if (Recordset::Query(rs, sql) <= 0)
            continue;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString note = QStringLiteral("补交欠费原票据号：%1").arg(Recordset::Field(rs, "fid"));
            for (qsizetype i : byRepaid.value(Recordset::Field(rs, "id")))
                rows[i].repayNote = note;
        }
    }
}

// The order by time matters: CVisitKinds lets the visit added last win for the same day and
// patient.
QString VisitsStatement(const DetailFilter &filter)
{
    return QStringLiteral("select patient,start_patient,bOrigin from patlog where type=0 and "
                          "start_patient>=%1 and start_patient<%2 order by start_patient")
        .arg(SqlQuote(filter.begin.toString(QStringLiteral("yyyy-MM-dd"))),
             SqlQuote(filter.end.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('}')));
}

// The kinds of the patients' visits of the days in the range.
CVisitKinds ReadVisitKinds(IDbRecordset *rs, const QString &sql)
{
    // If the statement fails, the collection stays empty and the rows simply get no visit kind. A
    // null bOrigin counts as not first, because qstrcmp accepts a null pointer and reports it as
    // different from "1".
    CVisitKinds kinds;
    // Only the kinds are kept, never the range's stored result beside them.
    if (Recordset::QueryStream(rs, sql))
        for (; !rs->IsEOF(); rs->MoveNext())
            kinds.Add(Recordset::Field(rs, "start_patient"), Recordset::Field(rs, "patient"),
                      qstrcmp(rs->GetField("bOrigin"), "1") == 0);
    // Needed even when nothing was added or the read failed, since KindOf searches by halving and
    // relies on the sorted order made here.
    kinds.Seal();
    return kinds;
}

void ReadDetailItem(IDbRecordset *rs, bool showPhones, DetailRow &row)
{
    ReadDetailReceipt(rs, showPhones, row);
    row.name = Recordset::Field(rs, "detailname");
    row.category = Recordset::Field(rs, "category");
    row.finance2 = Recordset::Field(rs, "finance2");
    row.quantity = Recordset::Field(rs, "quantity");
    row.fee = DetailNumber(rs, "fee");
    row.discountFee = DetailNumber(rs, "discount_fee");
    row.factPay = DetailNumber(rs, "fact_pay");
    row.description = Recordset::Field(rs, "description");
}

// Reads the aliases of the repayment statement. Fee, discounted fee, quantity and description have
// no source there and keep their defaults; the repay id is what NoteRepaidReceipts works from.
void ReadDetailRepayment(IDbRecordset *rs, bool showPhones, DetailRow &row)
{
    row.repayment = true;
    ReadDetailReceipt(rs, showPhones, row);
    row.name = Recordset::Field(rs, "repayname");
    row.category = Recordset::Field(rs, "recate");
    row.finance2 = Recordset::Field(rs, "refinan");
    row.factPay = DetailNumber(rs, "refact");
    row.repay = Recordset::Field(rs, "repay");
}

// Over a long range the lines still owing are found on the owing key alone,
// each then joined to its receipt on the receipt's line key, which holds
// every column the list shows (the rows would be read a page per receipt); a
// short one starts from the receipts of its days. The paid key is never
// walked row by row.
QString DebtJoin(const QDate &begin, const QDate &end)
{
    // daysTo counts the steps between the two dates: 1 May to 31 May gives 30 and starts from the
    // receipts, 1 May to 1 June gives 31 and starts from the owing lines.
    constexpr qint64 kDebtLongRangeDays = 31;
    if (begin.daysTo(end) < kDebtLongRangeDays)
        return QStringLiteral("receipt as a IGNORE INDEX (paid) STRAIGHT_JOIN detail as c");
    return QStringLiteral("detail as c FORCE INDEX (owing) STRAIGHT_JOIN receipt as a FORCE INDEX (line_receipt)");
}

} // namespace

// Rows are added to what the list already holds, and those read before a failure stay in it, so a
// caller must heed the result. Room is reserved for the repayments alone, as that count is known
// beforehand.
bool ReadDetailLog(IDbRecordset *rs, const DetailFilter &filter, bool showPhones, QList<DetailRow> &rows)
{
    return StreamDetailLog(rs, filter, showPhones,
                           {[&rows](int count) { rows.reserve(rows.size() + count); },
                            [&rows](const DetailRow &row) { rows.append(row); }});
}

// StreamDetailLog picks these by position, so their order is part of the contract. The same
// conditions go into both receipt statements, and STRAIGHT_JOIN makes the server join the tables
// in the order written, starting from the receipts.
QStringList DetailLogStatements(const DetailFilter &filter)
{
    const QString where = DetailWhere(filter);
    return {VisitsStatement(filter),
            QString::fromLatin1(kDetailReceiptColumns)
                + QStringLiteral("c.name as detailname,c.category,c.finance2,c.quantity,c.fee,"
                                 "c.discount_fee,c.fact_pay,c.description from receipt as a IGNORE INDEX (paid) "
                                 "STRAIGHT_JOIN detail as c STRAIGHT_JOIN patient as b where a.id=c.receipt and "
                                 "a.client=b.id and %1 order by a.fid")
                      .arg(where),
            QString::fromLatin1(kDetailReceiptColumns)
                + QStringLiteral("d.name as repayname,d.category as recate,d.finance2 as refinan,"
                                 "d.fact_pay as refact,d.repay from receipt as a IGNORE INDEX (paid) "
                                 "STRAIGHT_JOIN repayment as d STRAIGHT_JOIN patient as b where a.id=d.receipt and "
                                 "a.client=b.id and %1 order by a.fid")
                      .arg(where)};
}

// On false the sink may already have taken part of the lines, and expect has not been called. On
// true, expect has been called once, with 0 when there are no repayments.
bool StreamDetailLog(IDbRecordset *rs, const DetailFilter &filter, bool showPhones, const DetailSink &sink)
{
    const QStringList statements = DetailLogStatements(filter);
    const CVisitKinds visits = ReadVisitKinds(rs, statements[0]);
    // The lines come as the server sends them: a year costs what a day does.
    if (!Recordset::QueryStream(rs, statements[1]))
        return false;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        DetailRow row;
        ReadDetailItem(rs, showPhones, row);
        row.visit = visits.KindOf(row.operTime, row.patientId);
        sink.take(row);
    }
    // A streamed result can break off halfway, which the loop alone would take for its end; the
    // error number tells the two apart.
    if (rs->LastErrorNumber() != 0)
        return false;
    // Repayments are few: kept until their repaid receipts' numbers are known.
    QList<DetailRow> repayments;
    // A result of zero or less is handled as no repayments, and the read still succeeds.
    if (Recordset::Query(rs, statements[2]) > 0)
        for (; !rs->IsEOF(); rs->MoveNext()) {
            DetailRow row;
            ReadDetailRepayment(rs, showPhones, row);
            row.visit = visits.KindOf(row.operTime, row.patientId);
            repayments.append(std::move(row));
        }
    NoteRepaidReceipts(rs, repayments);
    sink.expect(int(repayments.size()));
    for (const DetailRow &row : repayments)
        sink.take(row);
    return true;
}

bool ReadDebts(IDbRecordset *rs, const QDate &begin, const QDate &end, const QString &staffCondition,
               const QString &branchCondition, QList<DebtRow> &rows)
{
    // The arg() calls fill the lowest open numbers first: the dates take %1 and %2, the refund
    // type %3, then the conditions and the join %4 to %6. The last three go in together, so a
    // percent sign inside a condition is not replaced again.
    const QString sql =
        QStringLiteral("select a.section,a.receiver,a.oper_time,a.fid,a.Server,a.Business,a.assist_server,a.Client,"
                       "c.name as detailname,c.discount_fee,c.fact_pay,c.debt from %6 "
                       "where a.id=c.receipt and a.oper_time>=%1 and a.oper_time<=%2 and a.type<>%3 and a.ispayed=1 "
                       "and a.iscancel=0 and c.discount_fee-c.fact_pay-c.debt>0.00001 and %4 and %5 order by a.fid")
            .arg(SqlQuote(begin.toString(QStringLiteral("yyyy-MM-dd"))),
                 SqlQuote(end.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('}')))
            .arg(kDetailRefundType)
            .arg(staffCondition, branchCondition, DebtJoin(begin, end));
    // Only a negative result is a failure; a range without debts returns true and adds nothing.
    if (Recordset::Query(rs, sql) < 0)
        return false;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        DebtRow row;
        row.section = Recordset::Field(rs, "section");
        row.receiver = Recordset::Field(rs, "receiver");
        row.operTime = Recordset::Field(rs, "oper_time");
        row.fid = Recordset::Field(rs, "fid");
        row.server = Recordset::Field(rs, "Server");
        row.business = Recordset::Field(rs, "Business");
        row.assistServer = Recordset::Field(rs, "assist_server");
        row.client = Recordset::Field(rs, "Client");
        row.name = Recordset::Field(rs, "detailname");
        // The same difference the statement filters on: 100 after discount, 60 paid and 30 in
        // debt's column leave 10 owed.
        row.owed = DetailNumber(rs, "discount_fee") - DetailNumber(rs, "fact_pay") - DetailNumber(rs, "debt");
        rows.append(std::move(row));
    }
    return true;
}

} // namespace ChargeDetailQueries
