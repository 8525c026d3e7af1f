// "收费标准": makes one standard of the local price list or changes one;
// read-only, it only shows a standard's details.
#pragma once

#include <QDialog>
#include <QMap>

class CChargeModule;
class CStandardRecord;
class Nettleby;
class QComboBox;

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
    // After OK: the record saved; a new one that joined no cache is the caller's.
    CStandardRecord *Result() const { return m_record; }
    CStandardRecord *TakeResult();
    QWidget *Control(int id) const { return m_controls.value(id); }
    Nettleby *Categories() const { return m_categories; }

private:
    void BuildControls();
    void FillCategories();
    void FillFinance();
    void ShowPriceLevels();
    void ShowRecord();
    void MakeReadOnly();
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
};
