// Keeps other workstations from numbering a receipt while this one makes a
// number, stores its receipt and writes the log entry the numbering counts.
// A named lock of the server on the connection of the save, given back when
// the object goes (or by Release).
#pragma once

#include "bus.h"

class CReceiptNumberLock {
public:
    explicit CReceiptNumberLock(IDbRecordset *recordset);
    ~CReceiptNumberLock();
    CReceiptNumberLock(const CReceiptNumberLock &) = delete;
    CReceiptNumberLock &operator=(const CReceiptNumberLock &) = delete;

    // Waits up to 30 seconds for the lock; false when it could not be had.
    bool Acquire();
    void Release();

private:
    IDbRecordset *m_recordset;
    bool m_held = false;
};
