// "统计设置": which price-list items (and medicine) a statistic takes, ticked
// in a tree of the local branch's price list. Mode 0 is the set the category
// statistics count, any other mode ("完成指标设置") the set the commission
// sheet takes out of a doctor's achievement. OK stores every changed tick at
// once; a failed save keeps the dialog open.
#pragma once

#include <QDialog>
#include <QHash>

class CChargeModule;
class CTickTree;

class CDlgSetFeeStatisticOption : public QDialog {
    Q_OBJECT

public:
    CDlgSetFeeStatisticOption(CChargeModule &module, int mode, QWidget *parent = nullptr);

    int Set() const { return m_set; }
    CTickTree *Tree() const { return m_tree; }

public slots:
    void accept() override;

private:
    void FillTree(CChargeModule &module);

    CChargeModule &m_module;
    int m_set;
    QHash<QString, bool> m_stored;   // ticks as read when the dialog opened, then as saved
    CTickTree *m_tree = nullptr;
};
