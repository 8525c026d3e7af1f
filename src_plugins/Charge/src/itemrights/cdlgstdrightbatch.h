// "批量复制当前员工的收费权限": the employees of a staff category to whom
// the current employee's rights on standards are copied. The current
// employee is never offered.
#pragma once

#include "bus.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

class CGridCtrl;
class CGridMgr;
class QComboBox;

class CDlgStdRightBatch : public QDialog {
    Q_OBJECT

public:
    CDlgStdRightBatch(PFN_BUS_SEND busSend, const QString &workerId, int mask, QWidget *parent = nullptr);
    ~CDlgStdRightBatch() override;

    int DoModal();
    void OnInitDialog();
    void OnSelChangeType();
    void OnCopy();   // the only way to end with OK

    // The chosen employees' ids, each followed by ";".
    const QString &ResultText() const { return m_result; }
    QStringList ChosenIds() const;

    QWidget *Control(int id) const { return m_controls.value(id); }
    CGridCtrl *Grid() const { return m_grid; }

protected:
    void keyPressEvent(QKeyEvent *event) override;   // Enter does nothing

private:
    PFN_BUS_SEND m_busSend;
    QString m_workerId;
    int m_mask;
    QString m_result;
    QMap<int, QWidget *> m_controls;
    QComboBox *m_type;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
};
