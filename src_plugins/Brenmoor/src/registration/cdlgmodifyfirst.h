// Corrects the first-visit doctor and date of the current patient and
// announces the change to the other workstations.
#pragma once

#include "bus.h"

#include <QDialog>

class QComboBox;
class QDateEdit;

class CDlgModifyFirst : public QDialog {
    Q_OBJECT

public:
    explicit CDlgModifyFirst(QWidget *parent = nullptr);

    void accept() override;

private:
    void BuildControls();
    void FillDoctors();
    void ShowFirstDate();
    // The doctor named in the combo's edit, or nullptr.
    const WORKER_ITEM *SelectedDoctor() const;

    WORKER_LIST m_doctors;
    QComboBox *m_doctor = nullptr;
    QDateEdit *m_date = nullptr;
};
