// "收费标准权限设置" for one standard: which employees of a staff category
// may charge it, and on which teeth. Closing drops unsaved changes.
#pragma once

#include "bus.h"

#include <QDialog>
#include <QMap>

class CChargeModule;
class CGridCtrl;
class CGridMgr;
class QComboBox;
struct NM_GRIDVIEW;

class CDlgStdRight_S : public QDialog {
    Q_OBJECT

public:
    CDlgStdRight_S(CChargeModule &module, const QString &standardId, QWidget *parent = nullptr);
    ~CDlgStdRight_S() override;

    int DoModal();
    void OnInitDialog();
    void OnSelChangeType();
    void OnSave();

    QWidget *Control(int id) const { return m_controls.value(id); }
    CGridCtrl *Grid() const { return m_grid; }
    const QString &StandardId() const { return m_standardId; }

protected:
    void keyPressEvent(QKeyEvent *event) override;   // Enter does nothing

private:
    void OnGridNotify(const NM_GRIDVIEW &nm);

    CChargeModule &m_module;
    QString m_standardId;
    QMap<int, QWidget *> m_controls;
    QComboBox *m_type;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
};
