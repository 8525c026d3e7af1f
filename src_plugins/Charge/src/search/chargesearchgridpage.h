// What the paged charge search pages share: the page's form (a row of
// labelled controls), and the run that heads the search window's grid,
// fills one screen of 100 rows of the page's statement (a check box holding
// the patient's id, amounts, staff names, mobiles masked without right 201)
// and writes the totals row "合计" / "%d位", lowering the screen number when
// the screen was the last.
#pragma once

#include "chargesearchpages.h"
#include "chargesearchqueries.h"

class CGridCtrl;
class CListPatients;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGridLayout;
class QLineEdit;

class CChargeSearchGridPage : public CChargeSearchPage {
    Q_OBJECT

public:
    CChargeSearchGridPage(PFN_BUS_SEND busSend, ChargeSearchQueries::Page page, QWidget *parent = nullptr);

    void Run(int32_t *page) override;

    // The search window's grid, null before the window exists.
    static CGridCtrl *SearchGrid(PFN_BUS_SEND busSend);

protected:
    // The range (where the page has one) from the host's month, then the lists.
    void InitPage() override;
    // False ends the run before the grid is touched (an invalid date).
    virtual bool ReadFilters(ChargeSearchQueries::Filters &filters) = 0;

    QLineEdit *AddEdit(const char *label, const QString &name);
    QComboBox *AddBox(const char *label, const QString &name);
    QDateEdit *AddDate(const char *label, const QString &name);
    void AddLabel(const char *text);
    void AddToForm(QWidget *widget);
    // "从"/"到" pickers: the first of the host's month to its today.
    void AddRange(const char *fromLabel = "从", const char *toLabel = "到");
    // The pickers set to the host's month up to today; answers the host's now.
    QDateTime StartRangeAtMonth();
    bool RangeValid() const;
    // The note choices: first, then the phrases of class 17, sorted; no text chosen.
    void FillNoteBox(QComboBox *box, const QStringList &first);
    QString RangeText(const QString &format, bool to) const;

    PFN_BUS_SEND m_busSend;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;

private:
    void FillRows(CGridCtrl *grid, IDbRecordset *rs, int found, const ChargeSearchQueries::Filters &filters);
    struct RowPatient {
        const QString &id;
        const CListPatients &patients;
    };
    QString CellText(IDbRecordset *rs, const ChargeSearchQueries::Column &column, const RowPatient &row,
                     const ChargeSearchQueries::Filters &filters, bool contact, double *amount);

    ChargeSearchQueries::Page m_page;
    QGridLayout *m_form;
    int m_formColumn = 0;
};
