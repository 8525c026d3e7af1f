// The import wizard's summary of the chosen data file: its path, its range
// and the known tables it holds. A file without any known table goes no
// further.
#pragma once

#include "datapage.h"

class QLabel;

class CShowOverview : public CDataPage {
    Q_OBJECT
public:
    explicit CShowOverview(int operation, QWidget *parent = nullptr);

    QString Text() const;

    void initializePage() override;
    bool validatePage() override;

private:
    QLabel *m_file;
    QLabel *m_tables;
};
