// The bulk settings of the item master: whether the chosen items are shown
// and whether they have an expiry date; -1 leaves a setting as it is.
#pragma once

#include <QDialog>

class QCheckBox;
class QRadioButton;

class CDlgBatch : public QDialog {
    Q_OBJECT

public:
    explicit CDlgBatch(QWidget *parent = nullptr);

    void accept() override;

    int bShow = -1;
    int checkDate = -1;

    QCheckBox *ShowGroup() const { return m_showGroup; }
    QCheckBox *DateGroup() const { return m_dateGroup; }
    QRadioButton *Shown() const { return m_shown; }
    QRadioButton *Hidden() const { return m_hidden; }
    QRadioButton *WithDate() const { return m_withDate; }
    QRadioButton *WithoutDate() const { return m_withoutDate; }

private:
    QCheckBox *m_showGroup, *m_dateGroup;
    QRadioButton *m_shown, *m_hidden, *m_withDate, *m_withoutDate;
};
