// First page of the export and clean-up wizards: the class of data to work
// on, business (TABLE_FLAG_BUSINESS), basic (TABLE_FLAG_BASIC) or all (0).
#pragma once

#include "datapage.h"

class QRadioButton;

class CPickDBType : public CDataPage {
    Q_OBJECT
public:
    explicit CPickDBType(int operation, QWidget *parent = nullptr);

    int DataClass() const { return m_class; }
    QRadioButton *Business() const { return m_business; }
    QRadioButton *Basic() const { return m_basic; }
    QRadioButton *All() const { return m_all; }

    void initializePage() override;
    bool validatePage() override;

private:
    QRadioButton *m_business;
    QRadioButton *m_basic;
    QRadioButton *m_all;
    int m_class = 1;
};
