// "收费大类设置": a new top-level category, a charge or a finance one.
#pragma once

#include <QDialog>
#include <QMap>

class CChargeModule;
class CCategoryRecord;

class CDlgCategory : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgCategory(CChargeModule &module, QWidget *parent = nullptr);

    void OnOK();
    QWidget *Control(int id) const { return m_controls.value(id); }
    // After OK: the new category, owned by the category cache.
    CCategoryRecord *Record() const { return m_record; }

private:
    CChargeModule &m_module;
    QMap<int, QWidget *> m_controls;
    CCategoryRecord *m_record = nullptr;
};
