// What the treatment module's pages of the combined search window share: a
// visit-date range and filling the window's result grid with one row per
// found record (patient, record number, name, mobile, a record text, doctor).
#pragma once

#include "treatmentdata.h"

#include <QDate>
#include "searchwindowpage.h"

class CGridCtrl;
class QDateEdit;

class CSearchRecordPage : public CSearchWindowPage {
    Q_OBJECT

public:
    explicit CSearchRecordPage(QWidget *parent = nullptr);

    // Runs the page's query into the search window's grid.
    virtual void Query() = 0;

    QDateEdit *startDate() const { return m_start; }
    QDateEdit *endDate() const { return m_end; }

protected:
    struct Column {
        const char *header;
        int width;
    };
    // The search window's grid emptied and given the headers; nullptr without a window.
    CGridCtrl *SetUpGrid(const Column (&columns)[6]);
    // One row per hit and the total row "合 计" / "%d位".
    void Fill(CGridCtrl *grid, const QList<TreatmentData::SearchHit> &hits);
    // The range as the statements compare it; false when a date is invalid.
    bool Range(QString &start, QString &end) const;

    QDateEdit *m_start;
    QDateEdit *m_end;
};
