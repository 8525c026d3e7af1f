// The ledger reads of the stock query view: movement lines of one type over a
// period, and the grouped sums behind the period and recipient statistics.
// Every read honours the view's filter: a set of item ids, else a category
// with everything below it, else the whole ledger.
#pragma once

#include "bus.h"
#include "recordsetlease.h"

#include <QList>
#include <QString>
#include <QStringList>

class CStoreCache;

namespace StoreViewData {

// Item ids, or the quoted ids of a category subtree; both empty: everything.
struct Filter {
    QStringList itemIds;        // plain ids; quoted here
    QString categoryIdList;     // already quoted (CStoreCache::BuildCategoryIdList)
};

struct MovementLine {
    QString res, name, brand, size, unit, date, operatorId, receiverId, provider, note, batch, srcBatch,
        producer, regist, licence;
    int type = 0;
    double quantity = 0, price = 0, priceOut = 0, gift = 0;
};

// One group of ledger lines: one name, size and type.
struct GroupSum {
    QString res, name, size;
    int type = 0;
    double quantity = 0, gift = 0;
    double amountIn = 0;    // quantity × price
    double amountOut = 0;   // quantity × price_out
};

// One borrowed connection for the reads of one refresh.
class CLedgerReader {
public:
    explicit CLedgerReader(PFN_BUS_SEND busSend) : m_recordset(busSend) {}
    explicit operator bool() const { return bool(m_recordset); }

    // Lines of the tab's type (5 brings the split lines of type 7 too) dated
    // start to end, eight-digit texts.
    QList<MovementLine> Movements(int tabType, const QString &start, const QString &end, const Filter &filter);
    // Sums per name, size and type of the lines dated start to end, and of
    // those dated before start (quantity and gift only), from one read.
    struct PeriodSums {
        QList<GroupSum> period, opening;
    };
    PeriodSums PeriodAndOpeningSums(const QString &start, const QString &end, const Filter &filter);
    // Sums per type over the whole ledger, split lines left out.
    QList<GroupSum> LedgerTotals(const Filter &filter);
    // Issues and returns (types 2 and 3) of one recipient dated start to end.
    QList<GroupSum> RecipientSums(const QString &recipientId, const QString &start, const QString &end,
                                  const Filter &filter);

private:
    QList<GroupSum> ReadSums(const QString &sql);

    CRecordsetLease m_recordset;
};

// The SQL condition on resinfo's rows that the filter makes.
QString FilterCondition(const Filter &filter);

// The statements behind PeriodAndOpeningSums and LedgerTotals. The ledger's
// keys hold every column they read, so none reads a row.
QString PeriodAndOpeningSumsSql(const QString &start, const QString &end, const Filter &filter);
QString LedgerTotalsSql(const Filter &filter);

} // namespace StoreViewData
