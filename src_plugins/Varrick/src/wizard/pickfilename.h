// The data file page of the export, import and patient export wizards. It
// starts from the file used last on this workstation and remembers the one
// chosen. For an import it refuses a file that is not a data file and reads
// the file's range and the tables it holds.
#pragma once

#include "datafile.h"
#include "datapage.h"

class QLineEdit;
class QPushButton;

class CPickFilename : public CDataPage {
    Q_OBJECT
public:
    explicit CPickFilename(int operation, QWidget *parent = nullptr);

    QString Path() const { return m_path; }
    const CDataFile::Info &FileInfo() const { return m_info; }
    QLineEdit *PathEdit() const { return m_pathEdit; }

    void initializePage() override;
    bool validatePage() override;

private:
    void Choose();

    QLineEdit *m_pathEdit;
    QPushButton *m_choose;
    QString m_path;
    CDataFile::Info m_info;
    bool m_shown = false;
};
