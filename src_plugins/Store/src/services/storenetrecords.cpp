// Workstation records in the order the module handles them.
#include "storenetrecords.h"

#include "checkright.h"
#include "recordsetlease.h"
#include "rescoderecord.h"
#include "sqlquote.h"
#include "stockcompute.h"
#include "storecache.h"
#include "storemenu.h"
#include "hostnow.h"

#include <QDateTime>

#include <cstring>
#include <memory>

namespace StoreNetRecords {

namespace {

// Another workstation added or changed an item: the cache reads it again.
bool TakeRemoteItem(PFN_BUS_SEND busSend, CStoreCache &cache, uint16_t code, const QString &id)
{
    // False also keeps the record from the views, so without the stock query right neither the
    // cache nor the views take the change.
    if (!CheckRight(busSend, StoreMenu::kRightStockInfo, false))
        return false;
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    // With no row to read, the cache stays as it is but the record still goes on to the views.
    if (recordset.Query(QStringLiteral("select * from resCode where id=%1").arg(SqlQuote(id))) <= 0)
        return true;
    auto item = std::make_shared<CResCodeRecord>(recordset.Get());
    item->CopyRow();
    // The item may stay in the cache after the lease has ended, so it must not keep a pointer to
    // the leased recordset.
    item->m_pRecordset = nullptr;
    // A changed item has its values written into the cached object instead of being replaced, so
    // whoever holds that StockItem sees the new values. A change to an item the cache does not
    // know is dropped.
    if (code == NET_STOCK_ITEM_ADDED) {
        cache.AppendItem(item);
    } else if (const StockItem cached = cache.FindItem(id)) {
        *cached->GetValueMap() = *item->GetValueMap();
    }
    return true;
}

// The sheet save folded the line into the totals inside its transaction:
// only the committed totals are announced here.
bool AnnounceBalance(PFN_BUS_SEND busSend, const QString &lineId)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    if (recordset.Query(QStringLiteral("select resCode.id as id,resCode.quantity as quantity,resCode.price as price from resInfo,resCode where resInfo.id=%1 and resCode.id=resInfo.res").arg(SqlQuote(lineId))) <= 0)
        return true;
    const ITEM_BALANCE_DATA balance = StockCompute::MakeBalance(recordset.Field("id"), recordset.Field("quantity").toDouble(),
                                                               recordset.Field("price").toDouble());
    NET_RECORD record{NET_STOCK_ITEM_BALANCE, &balance, sizeof balance};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
    return true;
}

// Balances of two workstations' saves may arrive in either order, the one
// read before the other's commit last: the committed totals are taken, the
// record's only when they cannot be read.
void TakeBalance(PFN_BUS_SEND busSend, CStoreCache &cache, const NET_RECORD &record)
{
    if (!record.data || record.len < sizeof(ITEM_BALANCE_DATA))
        return;
    ITEM_BALANCE_DATA balance;
    // The payload is raw bytes that need not be aligned for doubles, so it is copied rather than
    // cast.
    std::memcpy(&balance, record.data, sizeof balance);
    const QString id = PayloadText(record, 0, NET_ID_FIELD_SIZE);
    double quantity = balance.quantity;
    double price = balance.price;
    CRecordsetLease recordset(busSend);
    if (recordset && recordset.Query(QStringLiteral("select quantity,price from resCode where id=%1").arg(SqlQuote(id))) > 0) {
        quantity = recordset.Field("quantity").toDouble();
        price = recordset.Field("price").toDouble();
    }
    cache.SetItemBalance(id, quantity, price);
}

// Gives the one update that follows from a record of this workstation, or an empty text when there
// is none. Values from the payload pass through SqlQuote before they enter the statement.
QString FollowUp(PFN_BUS_SEND busSend, uint16_t code, const NET_RECORD &record)
{
    const QString id = SqlQuote(PayloadText(record));
    switch (code) {
    case NET_CHARGE_PRESCRIPTION_BILLED:
        // The payload holds two fields: the receipt in the first NET_ID_FIELD_SIZE bytes and the
        // prescription id after them. A record that ends at that boundary or earlier names no
        // prescription and gives no statement.
        if (!record.data || record.len <= NET_ID_FIELD_SIZE)
            return {};
        return QStringLiteral("update prescription set receipt=%1 where id=%2")
            .arg(SqlQuote(PayloadText(record, 0, NET_ID_FIELD_SIZE)), SqlQuote(PayloadText(record, NET_ID_FIELD_SIZE)));
    case NET_PRESCRIPTION_DISPENSED:
        return QStringLiteral("update prescription set isGive=1 where id=%1").arg(id);
    case NET_CHARGE_RECEIPT_VOIDED:
        return QStringLiteral("update prescription set receipt='' where receipt=%1").arg(id);
    case NET_STOCK_REQUISITION_ISSUED:
        return QStringLiteral("update requisition set state=3 where id=%1").arg(id);
    case NET_STOCK_PURCHASE_RECEIVED:
    case NET_STOCK_PURCHASE_SHIPPED: {
        const QDateTime now = HostNow(busSend);
        // Received gives state 3, shipped 4. The two texts are filled in by one arg call, so a
        // percent sign in one cannot be taken for a place marker.
        return QStringLiteral("update purchase set state=%1, lastdate=%2 where id=%3")
            .arg(code == NET_STOCK_PURCHASE_RECEIVED ? 3 : 4)
            .arg(SqlQuote(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))), id);
    }
    default:
        return {};
    }
}

} // namespace

QString PayloadText(const NET_RECORD &record, uint32_t offset, uint32_t size)
{
    // An offset at or past the end gives an empty text; this also keeps the unsigned subtraction
    // below from wrapping round.
    if (!record.data || record.len <= offset)
        return {};
    const char *begin = static_cast<const char *>(record.data) + offset;
    // A record of 40 bytes read from offset 32 with size 20 leaves min(8, 20) = 8 bytes to scan,
    // so a payload without a closing NUL is not read past its end.
    const uint32_t available = std::min(record.len - offset, size);
    return QString::fromUtf8(begin, qstrnlen(begin, available));
}

bool Handle(PFN_BUS_SEND busSend, CStoreCache &cache, const NET_RECORD &record, bool echo)
{
    const uint16_t code = NetEventCode(record.flags);
    // An echoed item record skips this, finds no case in FollowUp and goes on to the views.
    if ((code == NET_STOCK_ITEM_ADDED || code == NET_STOCK_ITEM_CHANGED) && !echo)
        return TakeRemoteItem(busSend, cache, code, PayloadText(record));
    // Only the workstation that wrote the ledger line announces the balance, so the others do not
    // repeat it.
    if (code == NET_STOCK_LEDGER_ADDED && echo)
        return AnnounceBalance(busSend, PayloadText(record));
    // Taken with or without echo, because the announcing workstation's own cache learns the new
    // totals here too.
    if (code == NET_STOCK_ITEM_BALANCE) {
        TakeBalance(busSend, cache, record);
        return true;
    }
    // The follow-up updates go to the shared tables, so they run for own records only and not once
    // per workstation.
    if (!echo)
        return true;
    const QString sql = FollowUp(busSend, code, record);
    if (sql.isEmpty())
        return true;
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    recordset.Execute(sql);
    return true;
}

} // namespace StoreNetRecords
