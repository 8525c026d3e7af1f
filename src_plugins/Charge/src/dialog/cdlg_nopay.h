// "收费登记表": every receipt of this branch priced but neither paid nor
// voided. Picking a row makes its patient current; "收费" charges it in the
// charge dialog, after which the list is read again.
#pragma once

#include <QDialog>

class CChargeModule;
class CGridCtrl;
class CGridMgr;
struct NM_GRIDVIEW;

class CDlg_NoPay : public QDialog
{
    Q_OBJECT
public:
    explicit CDlg_NoPay(CChargeModule &module, QWidget *parent = nullptr);
    ~CDlg_NoPay() override;

    int DoModal();
    void LoadList();
    void OnCharge();
    void OnOrderChanged(bool ascending);
    void OnGridNotify(const NM_GRIDVIEW &nm);

    CGridCtrl *Grid() const { return m_grid; }
    QWidget *Control(int id) const;

private:
    CChargeModule &m_module;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
};
