// Batches still in stock whose expiry lies at or before a typed year and
// month (or day). Read only; the grid can be exported and printed.
#pragma once

#include "bus.h"

#include <QDialog>

class CGridCtrl;
class CStoreCache;
class QLineEdit;

class CDlgValidDateQuery : public QDialog {
    Q_OBJECT

public:
    CDlgValidDateQuery(PFN_BUS_SEND busSend, CStoreCache &cache, QWidget *parent = nullptr);

    void OnQuery();

    // For test drivers.
    QLineEdit *Until() const { return m_until; }
    CGridCtrl *Grid() const { return m_grid; }

private:
    PFN_BUS_SEND m_busSend;
    CStoreCache &m_cache;
    QLineEdit *m_until = nullptr;
    CGridCtrl *m_grid = nullptr;
};
