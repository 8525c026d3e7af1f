// The history grid under the tabs of the basic-information form: the
// registrations, bookings, relatives or first examinations of one patient,
// one kind at a time. Rows carry the id of what they show as the name of
// their first cell (bookings excepted).
#pragma once

#include <QString>

#include <vector>

class CGridCtrl;
class CGridMgr;
class IDbRecordset;
class QWidget;

class CHistoryGrid {
public:
    // The tab parameters; the tab set dispatches on these, not on positions.
    enum Kind { Registrations = 0, Bookings = 1, Relatives = 2, FirstExams = 3 };

    CHistoryGrid();
    ~CHistoryGrid();
    CHistoryGrid(const CHistoryGrid &) = delete;
    CHistoryGrid &operator=(const CHistoryGrid &) = delete;

    void Create(QWidget *parent, int id);
    CGridCtrl *Grid() const { return m_grid; }

    // Empties the data rows; then, for a kind (-1: none), shows the patient's rows.
    void Fill(int kind, const QString &patientId, const QString &patientName);
    // Data row whose first cell is named id, or -1.
    int FindRow(const QString &id) const;
    // The id of the data row that holds the focus cell, empty when none.
    QString FocusedId() const;
    // One first examination re-read into its row (appended when new).
    void UpdateFirstExam(const QString &id);
    void RemoveRow(const QString &id);

private:
    void WidenTimeColumns();
    void SetColumns(int kind, bool priceLevels);
    void AddRegistration(IDbRecordset *rs, bool priceLevels);
    void AddBooking(IDbRecordset *rs, const QString &patientName);
    void AddRelative(IDbRecordset *rs, const QString &patientId);
    void SetFirstExam(int row, IDbRecordset *rs);
    int NewRow(const QString &name);

    CGridCtrl *m_grid = nullptr;   // a child of the form
    CGridMgr *m_mgr = nullptr;
    std::vector<bool> m_columns;   // per shown column: a time kept whole
};
