// The charge search pages and the tracking view against the fixture server
// with the real staff register: its staff, names and scope; the patients,
// the search window's grid and the revisit and text services answered here.
#pragma once

#include "chargefixture.h"

#include "gridctrl.h"

#include <QMessageBox>

class ChargeSearchFixture : public ChargeTablesTest {
protected:
    void LoadMoreModules() override;
    void SetUp() override;
    void TearDown() override;

    // A receipt; more: "column=value" pairs joined by ";".
    void AddReceipt(const QString &id, const QString &fid, const QString &client, const QString &operTime,
                    const QString &more = QString());
    // The grid's rows from row 1, cells joined by "|".
    QStringList Rows(int fromColumn = 0) const;
    QString Value(const QString &sql);

    CGridCtrl grid;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList logged;          // oper obj id
    QStringList texted;          // name:mobile
    QList<REVIEW_REQUEST> revisits;
    QStringList selected;        // patients made current
    int32_t headOffice = 0;
};
