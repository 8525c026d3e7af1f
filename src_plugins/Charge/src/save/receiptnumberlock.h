// Keeps other workstations from numbering a receipt while this one makes a
// number, stores its receipt and writes the log entry the numbering counts.
#pragma once

#include "namedlock.h"

class CReceiptNumberLock : public CNamedLock {
public:
    explicit CReceiptNumberLock(IDbRecordset *recordset)
        : CNamedLock(recordset, QStringLiteral("CONCAT('q8_receipt_no_', DATABASE())"))
    {
    }
};
