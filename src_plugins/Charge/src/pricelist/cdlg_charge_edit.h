// "收费标准": makes one standard or changes one; read-only, it only shows a
// standard's details. At the head office a pane lists the branches: a new
// standard goes into the ticked ones too, and a change of the head office's
// own standard may be applied to every branch's row of its id.
#pragma once

#include "bus.h"

#include <QDialog>
#include <QMap>

class CChargeModule;
class CStandardRecord;
class Nettleby;
class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

class CDlg_Charge_Edit : public QDialog
{
    Q_OBJECT
public:
    // Without a record a new standard is made on save, preset to the category.
    CDlg_Charge_Edit(CChargeModule &module, CStandardRecord *record, const QString &categoryId,
                     QWidget *parent = nullptr);
    ~CDlg_Charge_Edit() override;

    int DoModal();
    void OnInitDialog();
    void OnOK();

    // Set before DoModal: nothing is saved.
    bool m_bReadOnly = false;
    // Set before DoModal: the branch whose price list the caller shows ("" the local one).
    QString m_shownSection;
    // After OK: the record saved; a new one that joined no cache is the caller's.
    CStandardRecord *Result() const { return m_record; }
    CStandardRecord *TakeResult();
    QWidget *Control(int id) const { return m_controls.value(id); }
    Nettleby *Categories() const { return m_categories; }
    QTreeWidget *BranchPane() const { return m_branchPane; }
    // The branch item's tick, as a click on its check box.
    void OnBranchTicked(QTreeWidgetItem *item);

private:
    void BuildControls();
    void FillCategories();
    void FillFinance();
    void ShowPriceLevels();
    void ShowRecord();
    void MakeReadOnly();
    void FillBranchPane();
    QStringList TickedBranches() const;
    bool SaveNew();
    bool SaveEdit();
    void StoreInto(CStandardRecord &record);
    bool Checked(int id) const;
    double Number(int id) const;
    QString Text(int id) const;
    void SetText(int id, const QString &text);

    CChargeModule &m_module;
    CStandardRecord *m_record;
    bool m_isNew;
    QString m_categoryId;
    QMap<int, QWidget *> m_controls;
    Nettleby *m_categories = nullptr;
    QComboBox *m_finance = nullptr;
    QTreeWidget *m_branchPane = nullptr;
    bool m_quietPane = false;
};
