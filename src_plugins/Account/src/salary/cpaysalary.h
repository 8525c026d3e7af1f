// "发工资": pays a month. The checked workers' standards are copied into the
// month; a worker already paid that month is updated only when the user
// agrees. Year and month stay readable after OK for the salary sheet.
#pragma once

#include "bus.h"

#include <QDialog>
#include <QMap>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

class CPaySalary : public QDialog {
    Q_OBJECT
public:
    CPaySalary(PFN_BUS_SEND busSend, QWidget *parent);

    QString Year() const { return m_year; }
    QString Month() const { return m_month; }

    QComboBox *YearBox() const { return m_yearBox; }
    QComboBox *MonthBox() const { return m_monthBox; }
    QTreeWidget *Tree() const { return m_tree; }

    void accept() override;

private:
    void FillWorkers();
    void OnItemChanged(QTreeWidgetItem *item);
    QStringList CheckedWorkers() const;
    bool ConfirmUpdates(QMap<QString, bool> &chosen) const;

    PFN_BUS_SEND m_busSend;
    WORKER_LIST m_workers;
    QString m_year;
    QString m_month;
    QComboBox *m_yearBox = nullptr;
    QComboBox *m_monthBox = nullptr;
    QTreeWidget *m_tree = nullptr;
    bool m_spreading = false;
};
