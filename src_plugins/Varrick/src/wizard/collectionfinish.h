// The last page of every data wizard: what is about to be done, to which
// tables, with which file and date range. Finish starts it.
#pragma once

#include "datapage.h"

class QLabel;

class CCollectionFinish : public CDataPage {
    Q_OBJECT
public:
    explicit CCollectionFinish(int operation, QWidget *parent = nullptr);

    QString Summary() const;
    void initializePage() override;

private:
    QLabel *m_summary;
};
