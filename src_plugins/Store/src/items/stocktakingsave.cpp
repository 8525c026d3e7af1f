// One counted row: ledger line, batch or item update and item totals commit together.
#include "stocktakingsave.h"

#include "logline.h"
#include "patientlock.h"
#include "recordsetlease.h"
#include "resinforecord.h"
#include "sqlquote.h"
#include "stockcompute.h"
#include "storeformat.h"
#include "transactionguard.h"

#include <cmath>

namespace {

// Writes one counted row to the database in a single transaction and books the gap between stored
// and counted quantity. Save leases a recordset and runs Write, which locks the operator and the
// stock rows, checks that the stock has not moved, adds a ledger line and updates the batch or
// item. LogLine follows in the same transaction if a ledger line was made. The line's id links the
// steps: while it is empty, nothing is logged or announced. Announce belongs after a successful
// Save.
constexpr double kTakingSaveTolerance = 0.0001;
constexpr int kTakingSaveCheckType = 5;

// Goes into the SQL unquoted and unrounded, so the value must be a real number; the window's
// CheckNumbers refuses counts and prices that are not.
QString TakingSaveNumber(double value)
{
    return StoreFormat::ExactNumber(value);
}

} // namespace

CStockTakingSave::CStockTakingSave(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
}

// Changes the row only on success.
CStockTakingSave::Result CStockTakingSave::Save(STOCK_COUNT_ROW &row, const QString &operatorId,
                                                const QString &operatorName, const QString &date)
{
    m_lineId.clear();
    m_difference = 0;
    CRecordsetLease lease(m_busSend);
    if (!lease)
        return Result::Failed;
    // A second run after a deadlock counts the row again from its input.
    const Result result = CTransactionGuard::RunFor<Result>(lease.Get(), Result::Saved, Result::Failed, [&] {
        // Reset on each run, or the id of an undone attempt would survive into a second run that
        // finds no difference.
        m_lineId.clear();
        m_difference = 0;
        const Result written = Write(lease.Get(), row, operatorId, date);
        // A row that changed only prices or texts has no ledger line and so gets no log entry. If
        // the log fails, the whole row fails with it.
        if (written == Result::Saved && !m_lineId.isEmpty() && !LogLine(lease.Get(), row, operatorName))
            return Result::Failed;
        return written;
    });
    // Without the id Announce does nothing; m_current is kept, as the caller reports it for a
    // stale row.
    if (result != Result::Saved) {
        m_lineId.clear();
        return result;
    }
    // Moved only after the transaction is over, because a repeated run must still compare with the
    // quantity originally listed.
    if (row.quantityEdited)
        row.book = row.counted;
    return result;
}

// A query that fails or finds no row ends in Failed.
CStockTakingSave::Result CStockTakingSave::Write(IDbRecordset *rs, STOCK_COUNT_ROW &row, const QString &operatorId,
                                                 const QString &date)
{
    // The operator the ledger line names, shared until the commit: a
    // replacement waits for this save or refuses it.
    if (const auto refused = RefusalOf(LockWorkersForSave(rs, {operatorId}), Result::WorkerGone, Result::Failed))
        return *refused;
    // The item first, then its batch: the order of every stock writer.
    if (Recordset::Query(rs, QStringLiteral("select quantity from resCode where id=%1 for update").arg(SqlQuote(row.itemId))) <= 0)
        return Result::Failed;
    m_current = Recordset::Field(rs, "quantity").toDouble();
    // The item stays locked in batch mode too, but the count is then compared with the batch's own
    // quantity.
    if (row.batchMode) {
        if (Recordset::Query(rs, QStringLiteral("select quantity from rescode_mx where id=%1 for update").arg(SqlQuote(row.batchId))) <= 0)
            return Result::Failed;
        m_current = Recordset::Field(rs, "quantity").toDouble();
    }
    // Without a typed count there is neither a stale check nor a difference, so a price can be
    // changed although the stock has moved. With 10 stored and 7.5 counted the difference is -2.5.
    if (row.quantityEdited) {
        // Listed at 10 with 8 now stored, the row is stale; a gap of 0.00005 passes.
        if (std::fabs(m_current - row.book) > kTakingSaveTolerance)
            return Result::Stale;
        // Against the stored figure, so the ledger ends exactly at the count.
        m_difference = StoreFormat::StoredQuantity(row.counted - m_current);
    }

    // A count equal to the stock books nothing, but the update further down still runs.
    if (std::fabs(m_difference) > kTakingSaveTolerance) {
        CResInfoRecord line;
        BusSend<PM_DB_NEW_ID>(m_busSend, 0, &m_lineId);
        if (m_lineId.isEmpty())
            return Result::Failed;
        line.SetId(m_lineId);
        line.SetRes(row.itemId);
        line.SetName(row.itemName);
        line.SetType(kTakingSaveCheckType);
        // Signed: a shortage is negative, a surplus positive.
        line.SetQuantity(m_difference);
        line.SetDate(date);
        line.SetOperator(operatorId);
        line.SetSize(row.size);
        line.SetUnit(row.unit);
        line.SetPrice(row.price);
        line.SetPrice_out(row.priceOut);
        if (row.batchMode) {
            line.SetBatch(row.batch);
            line.SetBrand(row.brand);
            // The ledger keeps the expiry as yyyyMMdd (char(8)); the form shows dashes.
            line.SetValiddate(QString(row.validdate).remove(QLatin1Char('-')));
            line.SetSrcBatch(row.srcBatch);
            line.SetProducer(row.producer);
            line.SetRegist(row.regist);
            line.SetLicence(row.licence);
        }
        // The line borrows the recordset for the insert, which puts it inside this transaction. It
        // is taken back before the result is checked, so both outcomes leave the line without it.
        line.m_pRecordset = rs;
        const bool inserted = line.Insert();
        line.m_pRecordset = nullptr;
        if (!inserted || !StockCompute::ApplyLedgerLineToItem(rs, line, nullptr))
            return Result::Failed;
    }

    QString sql;
    if (row.batchMode) {
        const std::pair<const char *, QString> texts[] = {
            {"brand", row.brand}, {"size", row.size}, {"unit", row.unit}, {"date", row.date}, {"validdate", row.validdate},
            {"srcBatch", row.srcBatch}, {"producer", row.producer}, {"regist", row.regist}, {"licence", row.licence},
            {"card", row.card}};
        QStringList sets;
        for (const auto &[column, value] : texts)
            sets << QString::fromUtf8(column) + QLatin1Char('=') + SqlQuote(value);
        // Batch number and purchase price are not among the updated columns.
        sets << QStringLiteral("price_out=") + TakingSaveNumber(row.priceOut);
        // Sets the count itself rather than adding the difference, and leaves the stored quantity
        // alone if none was typed.
        if (row.quantityEdited)
            sets << QStringLiteral("quantity=") + TakingSaveNumber(row.counted);
        sql = QStringLiteral("update rescode_mx set %1 where id=%2").arg(sets.join(QLatin1Char(',')), SqlQuote(row.batchId));
    } else {
        // The quantity itself came with the ledger line.
        sql = QStringLiteral("update resCode set price_in=%1,price_out=%2 where id=%3")
                  .arg(TakingSaveNumber(row.price), TakingSaveNumber(row.priceOut), SqlQuote(row.itemId));
    }
    return Recordset::Execute(rs, sql) ? Result::Saved : Result::Failed;
}

void CStockTakingSave::Announce() const
{
    if (m_lineId.isEmpty())
        return;
    // The record holds only a pointer to these bytes, so they need a variable that lives until the
    // send returns.
    const QByteArray id = m_lineId.toUtf8();
    NET_RECORD record{NET_STOCK_LEDGER_ADDED, id.constData(), static_cast<uint32_t>(id.size())};
    BusSend<PM_NET_SEND>(m_busSend, &record, 0);
}

// Inside the row's transaction: the branch queue is made from the log.
bool CStockTakingSave::LogLine(IDbRecordset *rs, const STOCK_COUNT_ROW &row, const QString &operatorName) const
{
    const QString batch = row.batchMode ? row.batch : QString();
    const QString brand = row.batchMode ? row.brand : QString();
    const QString valid = row.batchMode ? row.validdate : QString();
    // All texts go into one arg call, so a %1 inside an item name is not replaced again. The
    // difference is shown with one decimal, 2.34 as 2.3, while the ledger line has the unshortened
    // figure.
    const QString note = QStringLiteral("名称：%1, 批次：%2, 品牌：%3, 规格：%4, 单位：%5,\r\n损益量：%6, 有效期：%7, 经办人：%8")
                             .arg(row.itemName, batch, brand, row.size, row.unit, QString::number(m_difference, 'f', 1),
                                  valid, operatorName);
    return WriteLogLine(m_busSend, rs, "盘库", "库存操作", m_lineId, note, NET_STOCK_LEDGER_ADDED);
}
