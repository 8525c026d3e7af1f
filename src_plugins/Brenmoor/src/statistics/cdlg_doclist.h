// "医生工作情况": the doctors with today's registrations in treatment, all of
// today's and the last finish time, so that the front desk gives a new
// registration to a free doctor. The registration dialog's "医" opens it.
#pragma once

#include "bus.h"

#include <QDialog>

#include <memory>

class CGridCtrl;
class CGridMgr;

class CDlg_DocList : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_DocList(QWidget *parent = nullptr);
    ~CDlg_DocList() override;

    // The chosen doctor's name after the dialog was accepted.
    QString doctorName;

    CGridCtrl *grid() const { return m_grid; }
    void Choose();
    // The registration dialog's picker: true with the chosen name.
    static bool Pick(QWidget *parent, QString *name);

private:
    void FillCounts();

    std::unique_ptr<CGridMgr> m_gridMgr;
    CGridCtrl *m_grid;
};
