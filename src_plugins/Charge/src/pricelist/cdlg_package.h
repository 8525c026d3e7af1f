// "收费组合": the list of charge packages in their order, with adding,
// editing, deleting and moving them. Keeps the module's package cache in
// step with the table.
#pragma once

#include <QDialog>
#include <QMap>

class CChargeModule;
class CChargePackageRecord;
class CGridCtrl;
class CGridMgr;

class CDlg_Package : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_Package(CChargeModule &module, QWidget *parent = nullptr);
    ~CDlg_Package() override;

    int DoModal();
    void OnInitDialog();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();

    QWidget *Control(int id) const { return m_controls.value(id); }
    CGridCtrl *Grid() const { return m_grid; }

private:
    void SetPackageRow(CChargePackageRecord *package, int row);   // row -1 appends
    void SwapPackages(int first, int second);
    CChargePackageRecord *PackageOf(int row) const;
    int FocusedDataRow() const;   // -1 when no data row has the focus

    CChargeModule &m_module;
    QMap<int, QWidget *> m_controls;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
};
