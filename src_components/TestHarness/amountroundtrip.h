// For tests of the record classes that hold money: every amount a clinic
// takes, written through a class's typed setters, read back through its
// getters, then changed on the loaded row and read again, must come back
// equal to the cent.
//
//   const AmountColumn<CReceiptRecord> columns[] = {{"dividend", &CReceiptRecord::SetDividend, &CReceiptRecord::GetDividend}};
//   EXPECT_EQ(AmountRoundTrip<CReceiptRecord>(rs, columns), QStringList());
#pragma once

#include "bus.h"
#include "sqlquote.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>
#include <span>

inline const double kTestAmounts[] = {0.01, 9999.99, 12345.67, 99999.99, 123456.78, 1234567.89, -12345.67};

template <class R>
struct AmountColumn {
    const char *name;
    void (R::*set)(double);
    double (R::*get)();
};

// What came back wrong, one line per column and amount; empty when all kept.
// fill gives each new row the columns its table wants beyond the key.
template <class R>
QStringList AmountRoundTrip(IDbRecordset *rs, std::span<const AmountColumn<R>> columns,
                            const std::function<void(R &)> &fill = {})
{
    QStringList faults;
    // The row made the recordset's current one, as a bound record reads it.
    const auto select = [&](R &record, const QString &id) {
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE id=%2").arg(record.GetTableName(), SqlQuote(id));
        const bool found = rs->Query(sql.toUtf8().constData()) == 1;
        if (!found)
            faults << QStringLiteral("%1 %2: row not found").arg(record.GetTableName(), id);
        return found;
    };
    const auto check = [&](R &record, double expected, const char *when) {
        for (const AmountColumn<R> &column : columns) {
            const double got = (record.*column.get)();
            if (std::fabs(got - expected) >= 0.001)
                faults << QStringLiteral("%1.%2 after %3: %4 came back as %5")
                              .arg(record.GetTableName(), QLatin1String(column.name), QLatin1String(when))
                              .arg(expected, 0, 'f', 2)
                              .arg(got, 0, 'f', 6);
        }
    };
    const qsizetype count = std::size(kTestAmounts);
    for (qsizetype i = 0; i < count; ++i) {
        const QString id = QStringLiteral("amount%1").arg(i);
        R written(rs);
        written.SetValue(QStringLiteral("id"), id);
        if (fill)
            fill(written);
        for (const AmountColumn<R> &column : columns)
            (written.*column.set)(kTestAmounts[i]);
        if (!written.Insert()) {
            faults << QStringLiteral("%1 %2: insert failed").arg(written.GetTableName(), id);
            continue;
        }
        R loaded(rs);
        if (!select(loaded, id))
            continue;
        check(loaded, kTestAmounts[i], "insert");
        // The loaded row changed to the next amount and written back.
        loaded.CopyRow();
        const double next = kTestAmounts[(i + 1) % count];
        for (const AmountColumn<R> &column : columns)
            (loaded.*column.set)(next);
        loaded.Update();
        R again(rs);
        if (select(again, id))
            check(again, next, "update");
    }
    return faults;
}
