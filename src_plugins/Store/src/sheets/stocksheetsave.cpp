// The writing half of a stock sheet's save, in one transaction.
#include "stocksheetsave.h"

#include "hostnow.h"
#include "logline.h"
#include "patientlock.h"
#include "recordsetlease.h"
#include "rescodemxrecord.h"
#include "resinforecord.h"
#include "savefailure.h"
#include "sqlquote.h"
#include "stockcompute.h"
#include "storeformat.h"
#include "storesavelock.h"
#include "storesheetrecord.h"
#include "systemtexts.h"
#include "transactionguard.h"

#include <QDateTime>
#include <QMap>
#include <QSet>

namespace {

// As the line form checks a quantity against the stock.
constexpr double kSheetSaveTolerance = 0.0001;
// A stock-in into a batch left at this or less keeps the batch's average.
constexpr double kAverageFloor = 0.001;

// The temporary UTF-8 buffer lives until the end of the full expression, so the pointer is valid
// during the call but must not be kept by it. Callers read the result as a row count, with a
// negative value meaning failure.
int Query(IDbRecordset *rs, const QString &sql) { return rs->Query(sql.toUtf8().constData()); }
bool Exec(IDbRecordset *rs, const QString &sql) { return rs->Execute(sql.toUtf8().constData()); }
// The text is copied into a QString, so it outlasts the next query on the same recordset.
QString Field(IDbRecordset *rs, const char *column) { return QString::fromUtf8(rs->GetField(column)); }
QString Number(double value) { return StoreFormat::ExactNumber(value); }
// Records are filled detached (a bound record reads through the connection)
// and bound only for their insert.
bool InsertOn(IDbRecordset *rs, CTableRecord &record)
{
    // The binding is undone whether or not the insert worked, so the record can still be read
    // afterwards without touching the connection, as Write does when it hands the ledger record
    // on.
    record.m_pRecordset = rs;
    const bool inserted = record.Insert();
    record.m_pRecordset = nullptr;
    return inserted;
}

// The line break keeps item "A1" with batch "2" apart from item "A" with batch "12". Write splits
// the key at the same character, so neither part may contain one.
QString BatchKey(const QString &item, const QString &batch) { return item + QLatin1Char('\n') + batch; }

// Adds decides whether a missing batch may be created and which sign BatchUpdate uses; Takes
// decides whether CheckStock compares quantities. A new sheet type has to be weighed against both.
bool Adds(int type) { return type == 1 || type == 3; }
bool Takes(int type) { return type == 2 || type == 4 || type == 6; }

void Send(PFN_BUS_SEND busSend, uint16_t code, const QString &id)
{
    // The record only points into this buffer, so the buffer must stay alive until BusSend
    // returns, and a receiver has to copy what it wants to keep.
    const QByteArray data = id.toUtf8();
    NET_RECORD record{code, data.constData(), static_cast<uint32_t>(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

} // namespace

CStockSheetSave::CStockSheetSave(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
}

QString CStockSheetSave::NewId()
{
    // The answer is written through the pointer; the id stays empty if nothing on the bus fills
    // it.
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    return id;
}

QString CStockSheetSave::Message(Failure failure) const
{
    // The text for ShortStock starts with the item name that CheckStock stored, so it belongs to
    // the latest Run. None and NoConnection fall to the default and give an empty text, which the
    // caller must be ready for.
    switch (failure) {
    case Failure::NumberUsed:
        return QStringLiteral("单号重复，请重新填写单号");
    case Failure::ShortStock:
        return m_shortItem + QLatin1Char('\n') + QStringLiteral("您填写的数量已大于当前库存量，请重新修改！");
    case Failure::BatchMissing:
        return QStringLiteral("物品批次不存在！");
    case Failure::AlreadyServed:
        return QStringLiteral("该单据已被处理过，不能再次保存！");
    case Failure::PatientGone:
        return QString::fromUtf8(kPatientGoneText);
    case Failure::WorkerGone:
        return QString::fromUtf8(kWorkerGoneText);
    case Failure::Database:
        return SaveFailureText(m_busSend);
    default:
        return QString();
    }
}

bool CStockSheetSave::IsNumberUsed(const QString &serial)
{
    CRecordsetLease rs(m_busSend);
    // This is an early hint taken outside the save lock, and it also says false when no recordset
    // is available. The binding check is the one Write repeats under the lock.
    return rs && rs.Query(QStringLiteral("select id from store_sheet where serial=%1").arg(SqlQuote(serial))) > 0;
}

CStockSheetSave::Failure CStockSheetSave::Run(STOCK_SHEET &sheet)
{
    CRecordsetLease lease(m_busSend);
    if (!lease)
        return Failure::NoConnection;
    // All statements of the save go through this one recordset, so each result must be read before
    // the next query replaces it. The lock is declared after the lease and therefore destroyed
    // first, while the recordset is still borrowed.
    IDbRecordset *rs = lease.Get();
    // Sheets are saved one at a time: the number check cannot race, and the
    // named lock is always taken before any row lock.
    const CStoreSaveLock lock(rs);
    if (!lock.IsHeld())
        return Failure::Database;
    QStringList lineIds;
    QString sheetId;
    // A deadlock with another writer of the same rows rolls the transaction
    // back; the second run starts from the sheet as given, with new ids.
    const Failure failure = CTransactionGuard::RunFor<Failure>(rs, Failure::None, Failure::Database, [&] {
        // A repeated run would otherwise append its ids behind those of the run that was rolled
        // back, and the lines would get ids of rows that do not exist.
        lineIds.clear();
        sheetId.clear();
        return Write(rs, sheet, lineIds, sheetId);
    });
    if (failure != Failure::None)
        return failure;
    // The caller's sheet is changed only from here on, after success, so a failed save can be
    // corrected and run again from the same data.
    sheet.id = sheetId;
    // Write gives an id only to lines with an item, so n advances only for those. With lines A,
    // blank, B and the ids x, y, A gets x, B gets y and the blank line is left alone.
    for (int i = 0, n = 0; i < sheet.lines.size(); ++i) {
        if (!sheet.lines[i].itemId.isEmpty())
            sheet.lines[i].id = lineIds.value(n++);
    }
    return Failure::None;
}

CStockSheetSave::Failure CStockSheetSave::Write(IDbRecordset *rs, const STOCK_SHEET &sheet, QStringList &lineIds,
                                               QString &sheetId)
{
    // A sheet that names a patient holds his row shared until the commit:
    // a deletion waits for this save or refuses it.
    if (!sheet.patient.isEmpty()) {
        // An empty result from RefusalOf means the lock was obtained and the save goes on;
        // otherwise it holds the failure to return.
        if (const auto refused = RefusalOf(LockPatientForSave(rs, sheet.patient), Failure::PatientGone, Failure::Database))
            return *refused;
    }
    // The workers its rows name, likewise: a replacement waits or refuses it.
    if (const auto refused = RefusalOf(LockWorkersForSave(rs, {sheet.receiver, sheet.operatorId}), Failure::WorkerGone,
                                       Failure::Database))
        return *refused;
    // A negative count is a failed query and must not pass for a free number, hence the two
    // separate tests.
    const int used = Query(rs, QStringLiteral("select id from store_sheet where serial=%1").arg(SqlQuote(sheet.serial)));
    if (used < 0)
        return Failure::Database;
    if (used > 0)
        return Failure::NumberUsed;
    // This comes before the first write, because CheckStock compares against stored figures that
    // the sheet's own lines must not have changed yet. A stock-in goes through it too, for the
    // item locks alone.
    if (const Failure stock = CheckStock(rs, sheet); stock != Failure::None)
        return stock;
    if (const Failure served = MarkServed(rs, sheet); served != Failure::None)
        return served;

    CStoreSheetRecord header;
    // The id is made before the insert because each ledger row below refers to it, and Run passes
    // it to the caller after success.
    sheetId = NewId();
    header.SetId(sheetId);
    header.SetSerial(sheet.serial);
    header.SetReceiver(sheet.receiver);
    header.SetProvider(sheet.provider);
    header.SetDate(sheet.date);
    header.SetNote(sheet.note);
    header.SetPatient(sheet.patient);
    header.SetOperator(sheet.operatorId);
    header.SetType(sheet.type);
    header.SetTotal(sheet.total);
    if (!InsertOn(rs, header))
        return Failure::Database;

    // The batches the sheet touches, locked in key order.
    QMap<QString, QString> batches;   // key -> batch id
    if (sheet.batchMode) {
        // The set folds lines of the same item and batch into one key, so each batch is looked up
        // once.
        QSet<QString> keys;
        for (const STOCK_SHEET_LINE &line : sheet.lines) {
            if (!line.itemId.isEmpty())
                keys.insert(BatchKey(line.itemId, line.batch));
        }
        QStringList sorted(keys.begin(), keys.end());
        sorted.sort();
        for (const QString &key : sorted) {
            // Splitting keeps empty pieces, so a line without a batch number still yields two
            // parts.
            const QStringList parts = key.split(QLatin1Char('\n'));
            // Should several rows match, the lowest id wins. CheckStock picks its row by the same
            // rule, so the batch checked is the batch changed.
            const int found = Query(rs, QStringLiteral("select id from rescode_mx where section='' and resid=%1 "
                                                       "and no=%2 order by id limit 1 for update")
                                            .arg(SqlQuote(parts[0]), SqlQuote(parts[1])));
            if (found < 0)
                return Failure::Database;
            // A batch not found is simply left out of the map; the line loop then creates it or
            // refuses the sheet, depending on the type.
            if (found > 0)
                batches.insert(key, Field(rs, "id"));
        }
    }

    for (const STOCK_SHEET_LINE &line : sheet.lines) {
        // Blank lines get no id and no rows; Run relies on the same test when it hands the ids
        // out.
        if (line.itemId.isEmpty())
            continue;
        CResInfoRecord ledger;
        const QString lineId = NewId();
        ledger.SetId(lineId);
        ledger.SetRes(line.itemId);
        ledger.SetName(line.name);
        ledger.SetBatch(line.batch);
        ledger.SetBrand(line.brand);
        ledger.SetSize(line.size);
        ledger.SetUnit(line.unit);
        ledger.SetPrice(line.price);
        ledger.SetPrice_out(line.priceOut);
        ledger.SetQuantity(line.quantity);
        ledger.SetValiddate(line.validdate);
        ledger.SetSrcBatch(line.srcBatch);
        ledger.SetProducer(line.producer);
        ledger.SetRegist(line.regist);
        ledger.SetLicence(line.licence);
        // The gift counts only on a type 1 sheet, and it is stored beside the quantity, not added
        // to it.
        if (sheet.type == 1)
            ledger.SetGift(line.gift);
        ledger.SetSheet(sheetId);
        ledger.SetOperator(sheet.operatorId);
        ledger.SetReceiver(sheet.receiver);
        ledger.SetDate(sheet.date);
        ledger.SetProvider(sheet.provider);
        ledger.SetType(sheet.type);
        // The log entry refers to the ledger row by its id, so the id is made first and the entry
        // is written only once the row is in.
        if (!InsertOn(rs, ledger) || !LogLine(rs, sheet, line, lineId))
            return Failure::Database;
        lineIds << lineId;

        if (sheet.batchMode) {
            const QString key = BatchKey(line.itemId, line.batch);
            const auto found = batches.constFind(key);
            if (found == batches.cend()) {
                // Only an adding sheet may bring a batch into being; for the others there would be
                // nothing to subtract from.
                if (!Adds(sheet.type))
                    return Failure::BatchMissing;
                const QString batchId = NewId();
                if (!InsertBatch(rs, sheet, line, batchId))
                    return Failure::Database;
                // The new batch joins the map so that a later line of the same batch updates it.
                // Two lines of 5 and 3 for a new batch insert a row with 5 and then raise it to 8,
                // instead of making two rows.
                batches.insert(key, batchId);
            } else if (!Exec(rs, BatchUpdate(sheet.type, line, found.value()))) {
                return Failure::Database;
            }
        }
        // The item's own figures are brought up to date from the same ledger record, inside the
        // same transaction, so ledger, batch and item are committed together.
        if (!StockCompute::ApplyLedgerLineToItem(rs, ledger, nullptr))
            return Failure::Database;
    }
    return Failure::None;
}

bool CStockSheetSave::InsertBatch(IDbRecordset *rs, const STOCK_SHEET &sheet, const STOCK_SHEET_LINE &line,
                                  const QString &batchId)
{
    // Gift units go into the batch quantity but leave the opening average at the line price: 10
    // units at 5 with a gift of 2 start the batch with 12 units and an average of 5.
    const double gift = sheet.type == 1 ? line.gift : 0;
    CRescodeMxRecord batch;
    batch.SetId(batchId);
    batch.SetResid(line.itemId);
    batch.SetNo(line.batch);
    batch.SetBrand(line.brand);
    batch.SetDate(sheet.date);
    batch.SetValiddate(line.validdate);
    batch.SetQuantity(line.quantity + gift);
    batch.SetPrice(line.price);
    batch.SetAverage_price(line.price);
    batch.SetPrice_out(line.priceOut);
    batch.SetSrcBatch(line.srcBatch);
    batch.SetProducer(line.producer);
    batch.SetRegist(line.regist);
    batch.SetLicence(line.licence);
    batch.SetUnit(line.unit);
    batch.SetSize(line.size);
    batch.SetCard(line.card);
    return InsertOn(rs, batch);
}

// Relative to the stored figures, so no rounded read is ever written back,
// and kept at four places like every stored quantity.
// A stock-in's average is set first, from the quantity before the line (the
// assignments of one UPDATE run left to right); gift units add quantity but
// no value, and into a batch left at 0 the average stays.
QString CStockSheetSave::BatchUpdate(int type, const STOCK_SHEET_LINE &line, const QString &batchId)
{
    if (type == 1) {
        // With 10 units stored at an average of 4, a line of 10 at 6 with a gift of 5 adds 15
        // units but a value of 60: the average becomes (40 + 60) / 25 = 4 and the quantity 25. The
        // floor also avoids a division by zero when a stored quantity of -5 receives 5.
        const QString added = Number(line.quantity + line.gift);
        // The seven texts are put in by a single arg call, so a percent sign within the card text
        // is not taken for a placeholder. The card and both prices are replaced by those of the
        // line; only the average blends old and new.
        return QStringLiteral("update rescode_mx set average_price=if(quantity+%1>%2,(quantity*average_price+%3)/(quantity+%1),"
                              "average_price),quantity=round(quantity+%1,4),card=%4,price=%5,price_out=%6 where id=%7")
            .arg(added, QString::number(kAverageFloor), Number(line.price * line.quantity), SqlQuote(line.card),
                 QString::number(line.price, 'f', 2), QString::number(line.priceOut, 'f', 2), SqlQuote(batchId));
    }
    // The first arg call fills in the sign, the second the remaining three places. For type 2, a
    // line of 3 units at a selling price of 12.5 lowers the quantity by 3 and sets price_out to
    // 12.50; the other types that come here change the quantity alone.
    return QStringLiteral("update rescode_mx set quantity=round(quantity%1%2,4)%3 where id=%4")
        .arg(Adds(type) ? QLatin1Char('+') : QLatin1Char('-'))
        .arg(Number(line.quantity),
             type == 2 ? QStringLiteral(",price_out=%1").arg(line.priceOut, 0, 'f', 2) : QString(), SqlQuote(batchId));
}

// The items are locked in id order, then each taking line is checked against
// what is left after the sheet's earlier lines.
CStockSheetSave::Failure CStockSheetSave::CheckStock(IDbRecordset *rs, const STOCK_SHEET &sheet)
{
    QStringList ids;
    for (const STOCK_SHEET_LINE &line : sheet.lines) {
        if (!line.itemId.isEmpty())
            ids << line.itemId;
    }
    // A sheet with blank lines only has nothing to lock, and an empty list would make the "in ()"
    // below invalid SQL.
    if (ids.isEmpty())
        return Failure::None;
    ids.removeDuplicates();
    QMap<QString, double> left;
    const int items = Query(rs, QStringLiteral("select id,quantity from resCode where id in (%1) order by id for update").arg(SqlQuoteList(ids)));
    if (items < 0)
        return Failure::Database;
    // The rows are copied into the map at once, since the batch queries further down reuse this
    // recordset.
    for (int row = 0; row < items; ++row, rs->MoveNext())
        left.insert(Field(rs, "id"), QByteArray(rs->GetField("quantity")).toDouble());
    // The items are locked by now, which is all an adding sheet needs here; it cannot run short.
    if (!Takes(sheet.type))
        return Failure::None;
    for (const STOCK_SHEET_LINE &line : sheet.lines) {
        if (line.itemId.isEmpty())
            continue;
        QString key = line.itemId;
        if (sheet.batchMode) {
            // In batch mode the limit is what the batch holds, not the item's total. Both kinds of
            // entry share the map, kept apart by the line break in the batch key.
            key = BatchKey(line.itemId, line.batch);
            // A batch is read from the database once only. A second read would bring back the
            // stored figure and forget what earlier lines of this sheet have already taken.
            if (!left.contains(key)) {
                const int found = Query(rs, QStringLiteral("select quantity from rescode_mx where section='' and resid=%1 and no=%2 "
                                                           "order by id limit 1 for update")
                                                .arg(SqlQuote(line.itemId), SqlQuote(line.batch)));
                if (found < 0)
                    return Failure::Database;
                if (found == 0)
                    return Failure::BatchMissing;
                left.insert(key, QByteArray(rs->GetField("quantity")).toDouble());
            }
        }
        // The reference lets the subtraction below reach the map. An item the query did not return
        // is entered here with 0, so any real quantity of it is refused as short stock.
        double &rest = left[key];
        // With 10 in stock, lines of 6 and 5 for the same key fail at the second: 4 are left, and
        // 5 is more than 4.0001. The tolerance absorbs the rounding of binary fractions.
        if (line.quantity > rest + kSheetSaveTolerance) {
            m_shortItem = line.name;
            return Failure::ShortStock;
        }
        rest -= line.quantity;
    }
    return Failure::None;
}

// The served document takes its new state once; a second serving is refused.
CStockSheetSave::Failure CStockSheetSave::MarkServed(IDbRecordset *rs, const STOCK_SHEET &sheet)
{
    // The flag outlives the call for Announce, so it is cleared before each attempt; a value from
    // an earlier sheet or run must not leak into this one.
    m_shippedPurchase = false;
    QString update;
    // At most one document is marked, the prescription first whatever the sheet type. Announce
    // tests in the same order, and the two must stay in step.
    if (!sheet.prescriptionId.isEmpty()) {
        // The row is read with a lock, so no other save can change isGive between this test and
        // the update. A prescription that does not exist ends as a database failure.
        if (Query(rs, QStringLiteral("select isGive from prescription where id=%1 for update").arg(SqlQuote(sheet.prescriptionId))) <= 0)
            return Failure::Database;
        if (Field(rs, "isGive").toInt() != 0)
            return Failure::AlreadyServed;
        update = QStringLiteral("update prescription set isGive=1 where id=%1").arg(SqlQuote(sheet.prescriptionId));
    } else if (!sheet.requisitionId.isEmpty() && sheet.type == 2) {
        if (Query(rs, QStringLiteral("select state from requisition where id=%1 for update").arg(SqlQuote(sheet.requisitionId))) <= 0)
            return Failure::Database;
        // State 3 is what the update below sets, so a requisition passes this test once.
        if (Field(rs, "state").toInt() == 3)
            return Failure::AlreadyServed;
        update = QStringLiteral("update requisition set state=3 where id=%1").arg(SqlQuote(sheet.requisitionId));
    } else if (!sheet.purchaseId.isEmpty() && (sheet.type == 1 || sheet.type == 2)) {
        if (Query(rs, QStringLiteral("select state from purchase where id=%1 for update").arg(SqlQuote(sheet.purchaseId))) <= 0)
            return Failure::Database;
        const int state = Field(rs, "state").toInt();
        // A type 2 sheet moves the purchase to state 4 and a type 1 sheet moves it to 3. State 4
        // therefore still admits a type 1 sheet but not a second type 2, and state 3 admits
        // neither.
        if (state == 3 || (sheet.type == 2 && state == 4))
            return Failure::AlreadyServed;
        // This has to be noted from the old state, since the update overwrites it and Announce
        // runs later.
        m_shippedPurchase = sheet.type == 1 && state == 4;
        const QDateTime now = HostNow(m_busSend);
        update = QStringLiteral("update purchase set state=%1, lastdate=%2 where id=%3")
                     .arg(sheet.type == 1 ? 3 : 4)
                     .arg(SqlQuote(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))), SqlQuote(sheet.purchaseId));
    }
    // A sheet that serves no document leaves the statement empty and passes without a write.
    if (!update.isEmpty() && !Exec(rs, update))
        return Failure::Database;
    return Failure::None;
}

// The ledger line's log entry goes with the rows: the branch queue is made
// from the log, so a line committed without it would never reach the head office.
bool CStockSheetSave::LogLine(IDbRecordset *rs, const STOCK_SHEET &sheet, const STOCK_SHEET_LINE &line,
                              const QString &lineId)
{
    // The cut counts characters, before the conversion, so it cannot split a UTF-8 sequence. The
    // byte array is kept in a variable because the log call takes a bare pointer into it.
    const QByteArray oper = StoreFormat::StockOpName(sheet.type).left(19).toUtf8();
    // One arg call fills all eight places, so a percent sign in a name or batch stays plain text.
    // The quantity is shown with one decimal here; the exact figure is in the ledger row.
    const QString note = QStringLiteral("名称：%1, 批次：%2, 品牌：%3, 规格：%4, 单位：%5\r\n数量：%6, 有效期：%7, 经办人：%8")
                             .arg(line.name, line.batch, line.brand, line.size, line.unit,
                                  QString::number(line.quantity, 'f', 1), line.validdate, sheet.operatorName);
    return WriteLogLine(m_busSend, rs, oper.constData(), "库存操作", lineId, note, NET_STOCK_LEDGER_ADDED);
}

void CStockSheetSave::Announce(const STOCK_SHEET &sheet)
{
    for (const STOCK_SHEET_LINE &line : sheet.lines) {
        // The ids come from a successful Run, so this must be called after it and with the same
        // sheet. Blank lines have no id from Run and are passed over.
        if (!line.id.isEmpty())
            Send(m_busSend, NET_STOCK_LEDGER_ADDED, line.id);
    }
    if (!sheet.prescriptionId.isEmpty()) {
        Send(m_busSend, NET_PRESCRIPTION_DISPENSED, sheet.prescriptionId);
    } else if (!sheet.requisitionId.isEmpty() && sheet.type == 2) {
        Send(m_busSend, NET_STOCK_REQUISITION_ISSUED, sheet.requisitionId);
    } else if (!sheet.purchaseId.isEmpty() && sheet.type == 1) {
        // Only the receipt of a purchase that stood at state 4 sends this extra message, and it
        // goes out ahead of the ordinary one. The code is passed by address and lives only for the
        // call.
        if (m_shippedPurchase) {
            const QByteArray purchase = sheet.purchaseId.toUtf8();
            int32_t code = NET_STOCK_PURCHASE_RECEIVED;
            BusSend<PM_SYNC_QUEUE_SILENT>(m_busSend, purchase.constData(), &code);
        }
        Send(m_busSend, NET_STOCK_PURCHASE_RECEIVED, sheet.purchaseId);
    } else if (!sheet.purchaseId.isEmpty() && sheet.type == 2) {
        Send(m_busSend, NET_STOCK_PURCHASE_SHIPPED, sheet.purchaseId);
    }
}
