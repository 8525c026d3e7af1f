// Negated copies of a receipt, its lines and its repayments.
#include "receiptcopy.h"

#include "chargeevents.h"
#include "detailrecord.h"
#include "receiptrecord.h"
#include "repaymentrecord.h"

#include "recordcache.h"
#include "sqlquote.h"

namespace ReceiptCopy {

namespace {

constexpr int kBlockSize = 136;
// The receipt id has bytes 0 to 33 of the block, and the patient id starts at byte 34.
constexpr int kPatientOffset = 34;

QString NewId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    return id;
}

// Flips the named columns through their text form, six decimals each: "12.5" becomes "-12.500000".
// Text that is no number counts as 0.
void Negate(CTableRecord &record, std::initializer_list<const char *> columns)
{
    for (const char *column : columns) {
        const double value = record.GetValue(QString::fromUtf8(column)).toDouble();
        // Zero is handled apart because negating a double 0 gives -0, which would be written as
        // "-0.000000".
        record.SetValue(QString::fromUtf8(column), QString::number(value == 0 ? 0 : -value, 'f', 6));
    }
}

// Rows of the query copied out before the connection runs anything else.
template <class Record>
QList<Record> ReadRows(IDbRecordset *rs, const QString &sql)
{
    QList<Record> rows;
    if (rs->Query(sql.toUtf8().constData()) <= 0)
        return rows;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        // CopyRow takes the current row into the record, so the list stays valid when the
        // recordset moves on or runs another statement.
        Record record(rs);
        record.CopyRow();
        // Detached from the connection; the caller must set m_pRecordset again before inserting
        // the record.
        record.m_pRecordset = nullptr;
        rows.append(record);
    }
    return rows;
}

} // namespace

// Changes only the record in memory; storing it is left to the caller. The score goes through its
// own accessors and not through Negate's six-decimal text.
void NegateAmounts(CReceiptRecord &receipt)
{
    Negate(receipt, {"fee_total", "fee_need", "fee_fact", "dividend", "payBefore", "fact_cash", "fact_card",
                     "fact_bonus", "fact_ybcard", "fact_creditcard", "fact_gift", "other1", "other2", "other3",
                     "other4", "other5", "diff_balance"});
    receipt.SetScore(-receipt.GetScore());
}

// Builds the INSERT from the record's value map by hand so that section is written too, although
// its field may carry FIELD_SKIP. A copy thereby keeps the section of the row it was read from.
bool InsertWithSection(CTableRecord &record)
{
    if (!record.m_pRecordset)
        return false;
    QStringList names;
    QStringList values;
    const QMap<QString, QString> &map = *record.GetValueMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Values whose key is no field of the table are dropped, as are skipped fields other than
        // section. Name and value are appended together, so the two lists stay in step.
        const TABLE_FIELD *field = record.FindField(it.key());
        if (!field || ((field->flags & FIELD_SKIP) && field->name != QLatin1String("section")))
            continue;
        names << field->name;
        // Key columns are quoted exactly as they stand; the others pass through StoredForm first.
        values << SqlQuote((field->flags & FIELD_KEY) ? it.value() : CTableRecord::StoredForm(it.value()));
    }
    const QString sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                            .arg(record.GetTableName(), names.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
    return record.m_pRecordset->Execute(sql.toUtf8().constData());
}

// Opens no transaction itself: after a false, the rows inserted so far remain until the caller
// rolls back. The ids collected in written serve LogLines and AnnounceLines afterwards.
bool WriteNegatedLines(IDbRecordset *rs, PFN_BUS_SEND busSend, const QString &originalId, const QString &copyId,
                       WrittenLines &written)
{
    const QString original = SqlQuote(originalId);
    // All lines are in memory before the first insert, because the inserts run on the same
    // recordset.
    for (CDetailRecord line : ReadRows<CDetailRecord>(rs, QStringLiteral("select * from detail where receipt=%1").arg(original))) {
        const QString id = NewId(busSend);
        // Only the id, the receipt and the negated amounts differ from the original; the price is
        // not negated, so quantity -2 at price 10 still gives the fee -20.
        line.SetId(id);
        line.SetReceipt(copyId);
        Negate(line, {"quantity", "fee", "discount_fee", "fact_pay", "debt"});
        line.m_pRecordset = rs;
        if (!InsertWithSection(line))
            return false;
        written.details << id;
    }
    for (CRepaymentRecord repayment :
         ReadRows<CRepaymentRecord>(rs, QStringLiteral("select * from repayment where receipt=%1").arg(original))) {
        // Taken before the sign is flipped: for 30 the copy stores -30, while paid keeps the
        // original amount.
        const double paid = repayment.GetFactPay();
        const QString id = NewId(busSend);
        repayment.SetId(id);
        repayment.SetReceipt(copyId);
        repayment.SetFactPay(-paid);
        repayment.m_pRecordset = rs;
        if (!InsertWithSection(repayment)
            || !rs->Execute(QStringLiteral("update detail set debt = debt - %1 where id=%2")
                                .arg(QString::number(paid, 'f', 2), SqlQuote(repayment.GetDetail()))
                                .toUtf8()
                                .constData()))
            return false;
        // The copy still names the detail line the original repayment named. That id is kept so
        // AnnounceLines can report this line as changed too.
        written.repayments.append({id, repayment.GetDetail()});
    }
    return true;
}

// Writes the log entries on the given connection, so they belong to whatever transaction is open
// there. The first entry that fails ends the work with false.
bool LogLines(IDbRecordset *rs, PFN_BUS_SEND busSend, const WrittenLines &written, const QString &patientName,
              const QString &fid)
{
    for (const QString &id : written.details) {
        if (!LogChargeChange(busSend, "新增", "收费明细", id,
                             QStringLiteral("患者：%1, 票据号：%2 作废的收费明细").arg(patientName, fid),
                             NET_CHARGE_DETAIL_ADDED, rs))
            return false;
    }
    for (const WrittenLines::Repayment &repayment : written.repayments) {
        if (!LogChargeChange(busSend, "新增", "还款明细", repayment.id,
                             QStringLiteral("患者：%1, 票据号：%2 作废的还款明细").arg(patientName, fid),
                             NET_CHARGE_REPAYMENT_ADDED, rs))
            return false;
    }
    return true;
}

// Meant for after the commit, since a notice cannot be taken back by a rollback. A repayment sends
// two notices: the repaid line changed, then the repayment added.
void AnnounceLines(PFN_BUS_SEND busSend, const WrittenLines &written)
{
    for (const QString &id : written.details)
        AnnounceChargeChange(busSend, NET_CHARGE_DETAIL_ADDED, id.toUtf8());
    for (const WrittenLines::Repayment &repayment : written.repayments) {
        AnnounceChargeChange(busSend, NET_CHARGE_DETAIL_CHANGED, repayment.repaidDetail.toUtf8());
        AnnounceChargeChange(busSend, NET_CHARGE_REPAYMENT_ADDED, repayment.id.toUtf8());
    }
}

QByteArray ReceiptBlock(const QString &receiptId, const QString &patientId)
{
    QByteArray block(kBlockSize, '\0');
    // Cut to 33 bytes so that at least one zero byte ends the id before the patient's part; an id
    // of 32 digits fits whole. The patient id is likewise limited, to 101 bytes.
    const QByteArray id = receiptId.toUtf8().left(kPatientOffset - 1);
    const QByteArray patient = patientId.toUtf8().left(kBlockSize - kPatientOffset - 1);
    block.replace(0, id.size(), id);
    block.replace(kPatientOffset, patient.size(), patient);
    block.truncate(kBlockSize - kPatientOffset + patient.size());
    return block;
}

void AnnounceReceipt(PFN_BUS_SEND busSend, uint16_t code, const QString &receiptId, const QString &patientId)
{
    AnnounceChargeChange(busSend, code, ReceiptBlock(receiptId, patientId));
}

QString PatientName(PFN_BUS_SEND busSend, const QString &patientId)
{
    QString name;
    // Held in a variable so the pointer handed to the bus stays valid during the call. The name
    // stays empty if nothing fills it.
    const QByteArray id = patientId.toUtf8();
    BusSend<PM_PATIENT_GET_NAME>(busSend, id.constData(), &name);
    return name;
}

} // namespace ReceiptCopy
