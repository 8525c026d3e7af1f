// "排班管理": the duty schedule of the clinic and of each doctor on a week
// grid (four kinds, one tab each), set on or off duty by selecting cells,
// and the doctors' order. The opener reloads what the changed flags name.
#pragma once

#include "bus.h"
#include "schedulestore.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

// Lays out a dialog that edits one duty grid in four variants, told apart by m_kind. Dated() and
// Personal() split that number into two questions, so the code can ask about either half alone.
// What was written is kept in two flags, which the opener reads through WeeklyChanged() and
// DatedChanged() once the dialog is done.
class CBookingModule;
class CGridCtrl;
struct CCellRange;
class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QTabBar;

class CDlgSchedule : public QDialog {
    Q_OBJECT
public:
    // The method Kind() below hides this enum's name inside the class, so naming the type there
    // takes "enum Kind"; the enumerators stay usable as they are.
    enum Kind { PublicWeekly = 1, PublicDated = 2, PersonalWeekly = 3, PersonalDated = 4 };

    explicit CDlgSchedule(QWidget *parent = nullptr);

    bool WeeklyChanged() const { return m_weeklyChanged; }
    bool DatedChanged() const { return m_datedChanged; }
    CGridCtrl *Grid() const { return m_grid; }
    QListWidget *Doctors() const { return m_doctors; }
    QComboBox *Precision() const { return m_precision; }
    int Kind() const { return m_kind; }
    QDateTime FirstDay() const { return m_firstDay; }

    void OnTabChanged(int index);
    void OnStaffSelected();
    void BuildRows();
    void OnPrevWeek();
    void OnNextWeek();
    void OnDatePicked(const QDate &date);
    void ApplyState(bool working);
    void OnDeleteSelected();
    void MoveStaff(int step); // -1 up, +1 down

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // PersonalDated answers true both here and in Personal(), PublicWeekly false in both. A new
    // kind must be placed in each.
    bool Dated() const { return m_kind == PublicDated || m_kind == PersonalDated; }
    bool Personal() const { return m_kind == PersonalWeekly || m_kind == PersonalDated; }
    void FillDoctors();
    void FillHeader();
    void LoadEntries();
    void DrawBlock(int col, int top, int last, const QString &id, bool valid);
    void MarkChanged();
    QStringList EntryIdsIn(const CCellRange &range) const;
    ScheduleStore::Result Write(const std::function<ScheduleStore::Result()> &write);
    void GoToWeek(const QDateTime &firstDay);

    // Held by reference, so the module has to outlive the dialog.
    CBookingModule &m_module;
    PFN_BUS_SEND m_busSend;
    int m_kind = PublicWeekly;
    QDateTime m_firstDay;
    WORKER_LIST m_workers;
    QString m_doctorId;
    bool m_weeklyChanged = false;
    bool m_datedChanged = false;

    // The widget pointers are null until the controls are made.
    QTabBar *m_tabs = nullptr;
    CGridCtrl *m_grid = nullptr;
    QListWidget *m_doctors = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QDateEdit *m_date = nullptr;
    QPushButton *m_prev = nullptr;
    QPushButton *m_next = nullptr;
    QComboBox *m_precision = nullptr;
    QPushButton *m_off = nullptr;
    QPushButton *m_on = nullptr;
};
