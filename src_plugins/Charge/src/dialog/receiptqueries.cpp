// The reads of the charge dialog.
#include "receiptqueries.h"

#include "chargelogqueries.h"

#include "sqlquote.h"

namespace ReceiptQueries {

namespace {

// Value of receipt.type that marks a refund; the lists and the open debts leave it out.
constexpr int kRefund = 3;

QString Field(IDbRecordset *recordset, const char *column)
{
    return QString::fromUtf8(recordset->GetField(column));
}

double Number(IDbRecordset *recordset, const char *column)
{
    return QString::fromUtf8(recordset->GetField(column)).toDouble();
}

} // namespace

// The column names carry no table name, so the condition suits queries in which receipt is the
// only table with these columns. The brackets let it stand behind "not" as a whole.
QString RejectedRefund()
{
    return QStringLiteral("(type=3 and original<>'' and iscancel=1 and ispayed=0)");
}

// Starts with " and", so it can only follow a condition already present in the where clause.
QString NotRejectedRefund()
{
    return QStringLiteral(" and not ") + RejectedRefund();
}

// A failed read returns a negative count and so gives false, just like an unknown patient.
bool PatientExists(IDbRecordset *recordset, const QString &patientId)
{
    const QString sql = QStringLiteral("select id from patient where id=%1").arg(SqlQuote(patientId));
    return recordset->Query(sql.toUtf8().constData()) > 0;
}

// Keeps a failed read apart from a missing row, so a caller need not take a database error for a
// receipt that does not exist. In both cases receipt is left untouched.
Found ReadReceipt(IDbRecordset *recordset, const QString &id, CReceiptRecord &receipt)
{
    const QString sql = QStringLiteral("select * from receipt where id=%1").arg(SqlQuote(id));
    const int rows = recordset->Query(sql.toUtf8().constData());
    if (rows < 0)
        return Found::Failed;
    if (rows == 0 || recordset->IsEOF())
        return Found::None;
    // The record needs the recordset only while it copies the row. Resetting the pointer detaches
    // it, so the caller can run its next query on the same recordset without the receipt referring
    // to it.
    receipt.m_pRecordset = recordset;
    receipt.CopyRow();
    receipt.m_pRecordset = nullptr;
    return Found::Row;
}

bool LoadReceipt(IDbRecordset *recordset, const QString &id, CReceiptRecord &receipt)
{
    return ReadReceipt(recordset, id, receipt) == Found::Row;
}

// Lines are added to those already in the cache, so a caller that wants only this receipt's lines
// starts with an empty one.
bool LoadDetails(IDbRecordset *recordset, const QString &receiptId, CRecordCache<CDetailRecord> &lines)
{
    return lines.Append(recordset, QStringLiteral("select * from detail where receipt=%1").arg(SqlQuote(receiptId)));
}

// A negative balance is money the patient owes: with fee_need 300 and fee_fact 200 the receipt
// adds -100. An overpaid receipt adds a positive amount.
std::optional<double> PriorBalance(IDbRecordset *recordset, const QString &patientId, const QString &excludedId)
{
    QString sql = QStringLiteral("select sum(fee_fact - fee_need) as balance from receipt where client=%1 and section=''")
                      .arg(SqlQuote(patientId));
    // Leaves out the receipt being worked on, whose own amounts would otherwise count as earlier
    // balance; a receipt without an id needs no such condition.
    if (!excludedId.isEmpty())
        sql += QStringLiteral(" and id !=%1").arg(SqlQuote(excludedId));
    // With the grouping a patient without matching receipts gives no row at all, where a bare sum
    // would give one row holding NULL. That case returns 0 below.
    sql += NotRejectedRefund() + QStringLiteral(" group by client");
    const int rows = recordset->Query(sql.toUtf8().constData());
    if (rows < 0)
        return std::nullopt;
    return rows == 0 ? 0 : Number(recordset, "balance");
}

// The closing "}" sorts after any time of that day, so the whole day counts.
std::optional<QList<DebtLine>> OpenDebts(IDbRecordset *recordset, const QString &patientId,
                                         const QString &excludedId, const QString &chargeDate)
{
    const QString excluded = excludedId.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" and receipt.id <> %1").arg(SqlQuote(excludedId));
    // The last three values go in with one arg call, which replaces its markers in a single pass.
    // A "%" followed by a digit inside a patient id is therefore not taken for a marker.
    const QString sql =
        QStringLiteral("select receipt.fid, left(receipt.oper_time,10) as date, detail.* from receipt, detail "
                       "where receipt.id = detail.receipt and receipt.ispayed = 1 and receipt.iscancel = 0 "
                       "and type<>%1 and Client =%2%3 and oper_time <=%4 "
                       "and discount_fee-fact_pay-debt > 0.0001")
            .arg(kRefund)
            .arg(SqlQuote(patientId), excluded, SqlQuote(chargeDate + QStringLiteral("}")));
    QList<DebtLine> debts;
    const int rows = recordset->Query(sql.toUtf8().constData());
    if (rows < 0)
        return std::nullopt;
    // An empty list says that nothing is owed; only a failed read returns no value.
    if (rows == 0)
        return debts;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        DebtLine line;
        line.detailId = Field(recordset, "id");
        line.receiptId = Field(recordset, "receipt");
        line.fid = Field(recordset, "fid");
        line.date = Field(recordset, "date");
        line.name = Field(recordset, "name");
        line.category = Field(recordset, "category");
        line.finance = Field(recordset, "finance");
        line.alias = Field(recordset, "alias");
        line.finance2 = Field(recordset, "finance2");
        // The same difference the query filters on: discount_fee 500, fact_pay 300 and debt 50
        // leave 150 outstanding. The limit of 0.0001 in the query keeps rounding remainders out of
        // the list.
        line.outstanding = Number(recordset, "discount_fee") - Number(recordset, "fact_pay") - Number(recordset, "debt");
        debts << line;
    }
    return debts;
}

std::optional<QList<RepaidLine>> Repayments(IDbRecordset *recordset, const QString &receiptId)
{
    // Two receipts are involved: repayment.receipt is the one the money came with, repayment.repay
    // the indebted one whose fid is shown. The left join keeps a repayment in the list even when
    // the indebted receipt is not found.
    const QString sql = QStringLiteral("select receipt.fid, repayment.* from repayment Left Join receipt "
                                       "On  repayment.repay = receipt.id where repayment.receipt=%1")
                            .arg(SqlQuote(receiptId));
    QList<RepaidLine> lines;
    const int rows = recordset->Query(sql.toUtf8().constData());
    if (rows < 0)
        return std::nullopt;
    if (rows == 0)
        return lines;
    for (; !recordset->IsEOF(); recordset->MoveNext())
        lines << RepaidLine{Field(recordset, "id"), Field(recordset, "detail"), Field(recordset, "fid"),
                            Field(recordset, "name"), Number(recordset, "fact_pay")};
    return lines;
}

// Oldest first when ascending, since SQL sorts upwards without a keyword; otherwise " desc" is
// appended. Returns the result of the cache's Append.
bool UnpaidReceipts(IDbRecordset *recordset, bool ascending, CRecordCache<CReceiptRecord> &receipts)
{
    return receipts.Append(recordset, QStringLiteral("select id,client,date,fee_need,payBefore,server,note,type from "
                                                     "receipt where ispayed=0 and iscancel=0 and type<>%1 and "
                                                     "section='' order by date%2")
                                          .arg(kRefund)
                                          .arg(ascending ? QString() : QStringLiteral(" desc")));
}

// The day is matched by text bounds: for "2024-05-06" a time of "2024-05-06 09:30:00" lies between
// the day itself and "2024-05-06}", because a space sorts before "}" and a longer text after its
// own beginning.
bool PaidReceipts(IDbRecordset *recordset, const QString &day, const QString &receiver,
                  CRecordCache<CReceiptRecord> &receipts)
{
    QString sql = QStringLiteral("select id,client,oper_time,fee_fact,server,fid,receiver,Business,printnumber,type "
                                 "from receipt where ispayed=1 and iscancel=0 and type<>%1 and section='' and "
                                 "oper_time>=%2 and oper_time<=%3")
                      .arg(kRefund)
                      .arg(SqlQuote(day), SqlQuote(day + QLatin1Char('}')));
    // An empty receiver means the receipts of every cashier.
    if (!receiver.isEmpty())
        sql += QStringLiteral(" and receiver=%1").arg(SqlQuote(receiver));
    return receipts.Append(recordset, sql);
}

// Collects the patients of all lists before reading, and drops duplicates so that a patient with
// several receipts is asked for once. The lists and their records are only read; they stay the
// caller's.
QHash<QString, QString> ClientNames(IDbRecordset *recordset, const QList<const QList<CReceiptRecord *> *> &lists)
{
    QStringList patients;
    for (const QList<CReceiptRecord *> *list : lists)
        for (CReceiptRecord *receipt : *list)
            patients << receipt->GetClient();
    patients.removeDuplicates();
    return ChargeLogQueries::ReadPatientNames(recordset, patients);
}

} // namespace ReceiptQueries
