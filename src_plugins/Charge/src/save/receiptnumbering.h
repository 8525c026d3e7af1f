// Receipt numbers made from the operation log: every receipt created wrote
// one log entry with token NET_CHARGE_RECEIPT_ADDED, so the count of those
// entries (per day, per month or ever) plus one is the next number.
#pragma once

#include "bus.h"

#include <QString>

#include <optional>

class CReceiptNumbering {
public:
    enum Mode { kSerial = 1, kPerDay = 2, kPerMonth = 4, kManual = 8 };
    static constexpr int kDefaultWidth = 6;
    static constexpr int kMaxWidth = 12;

    explicit CReceiptNumbering(PFN_BUS_SEND busSend);

    // Nothing when there is no connection or the count failed. Any mode but
    // 2 and 4 makes a serial number. Safe on any thread.
    std::optional<QString> MakeReceiptNo(int mode);
    // The serial's digit count from ChargeCodeBit: a number of 1 to 12, else 6.
    static int SerialWidth(const QString &parameter);
    // Receipts created in a period ("2013-10-15", "2013-10"; "" ever);
    // nothing without a connection or when the count failed.
    std::optional<int> CountReceipts(const QString &period);

private:
    QString Today(const char *format);
    QString Parameter(const char *name);
    QString BranchPrefix();

    PFN_BUS_SEND m_busSend;
};
