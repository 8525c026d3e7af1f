// "批量修改": chooses one department for every worker selected in the staff
// editor. The departments are the terms of class 45 "科室".
#pragma once

#include "bus.h"

#include <QDialog>
#include <QString>

class QComboBox;

class CDlgBatch : public QDialog {
    Q_OBJECT

public:
    explicit CDlgBatch(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    // The chosen department's name; empty until OK.
    const QString &ChosenBranch() const { return m_branch; }

public slots:
    void accept() override;

private:
    void FillBranches(PFN_BUS_SEND busSend);

    QComboBox *m_branches = nullptr;
    QString m_branch;
};
