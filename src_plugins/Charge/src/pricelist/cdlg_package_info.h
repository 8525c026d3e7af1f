// "收费组合" editor: a package's name and its items (standards with
// quantities) picked from the price list by category. View-only, it shows
// name and items and offers nothing to change.
#pragma once

#include <QDialog>
#include <QMap>

class CAshgrove;
class CChargeModule;
class CChargePackageRecord;
class CGridCtrl;
class CGridMgr;
class CStandardRecord;

class CDlg_Package_Info : public QDialog {
    Q_OBJECT

public:
    // A package with an empty id is new; the dialog does not own it.
    CDlg_Package_Info(CChargeModule &module, CChargePackageRecord *package, QWidget *parent = nullptr);
    ~CDlg_Package_Info() override;

    int DoModal();
    void OnInitDialog();
    void OnAddStandard(int line);   // a double-click on a list line
    void OnDeleteItem();
    void OnOK();                    // closes with OK only once the package is stored

    QWidget *Control(int id) const { return m_controls.value(id); }
    CGridCtrl *Grid() const { return m_grid; }
    CAshgrove *List() const { return m_list; }

    bool m_bViewOnly = false;

private:
    void ShowViewOnly();
    void FillStandards();
    void CreateGrid();
    void LoadItems();
    void AddItemRow(CStandardRecord *standard, const QString &quantity);

    CChargeModule &m_module;
    CChargePackageRecord *m_package;
    const bool m_isNew;
    QMap<int, QWidget *> m_controls;
    CAshgrove *m_list;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
};
