// The appointment list view "预约排班": the appointment chart above a bar the
// user drags, a row of buttons, and the grid of one day's appointments
// below. It keeps the chart fresh by polling, answers the chart's notices,
// and follows the change records of every workstation (its own echo too),
// keeping the missed-appointments panel beside it current.
#pragma once

#include "backgroundread.h"
#include "pagedfill.h"
#include "bookinglistdata.h"
#include "bookingqueries.h"
#include "bookingstore.h"
#include "bus.h"
#include "lurovinrecords.h"

#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QWidget>

#include <memory>

class CBookingModule;
class CBookingRecord;
class CFormNoArrival;
class CGridCtrl;
class CListPatients;
class CLurovin;
class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimer;
struct NM_GRIDVIEW;

class CFormBookingList : public QWidget, public ILurovinOwner {
    Q_OBJECT
public:
    // The host builds it through its class; it serves the running module.
    Q_INVOKABLE explicit CFormBookingList(QWidget *parent = nullptr);
    CFormBookingList(CBookingModule &module, QWidget *parent);
    ~CFormBookingList() override;

    // What the one-doctor week dialog clones.
    CLurovin *Chart() const { return m_chart; }
    QDate ShownDay() const { return m_shownDay; }
    CGridCtrl *Grid() const { return m_grid; }

    void ShowDay();
    void OnPrevDay();
    void OnNextDay();
    void FillGrid(const QString &sql);
    // Every appointment the search asks for, newest first: the first page is
    // shown as soon as it is read, the rest read on a worker and put into the
    // grid a part at a time from the event loop, the count beside it.
    void Search(const BookingQueries::SearchScope &scope);
    // A search's rows still being read or put into the grid.
    bool SearchUnderWay() const { return m_search && m_search->Busy(); }
    // Writes one appointment into row; below 0 inserts one at the top.
    // A row's patient from the list's patients when given, else asked of the patient module.
    int AddRow(CBookingRecord &record, int row, const CListPatients *patients = nullptr);
    void LoadSchedules();
    void LoadTabs();
    void OnTimer();
    // A poll read or its result still under way.
    bool PollUnderWay() const { return m_poll.Busy(); }
    void RecalcLayout();
    int SplitTop() const { return m_split.top(); }
    // Ends a splitter drag at y, as a mouse release there does.
    void DropSplitter(int y);

    void OnBranchChanged();
    void OnDoctorChanged();
    void OnPickDoctor();

    // Commands.
    void OnGridDblClk(int row);
    void OnGridSelChanging(int row);
    void OnNewBooking();
    void OnDeleteBooking();
    void OnRegister();
    void OnSendSms();
    void OnSearch();
    void OnItemTypes();
    void OnSchedule();
    void OnRemoteRefresh();
    int OnLurovinNotify(const LUROVIN_NOTIFY &notify) override;
    void OnNetRecord(const NET_RECORD &record);
    void SelectBooking(const QString &id);

    // Rounds a drawn range's begin to the half or full hour nearby, keeping its length.
    static void RoundNewRange(_BOOKING_ITEM &item);

    // As wide as the command rows need: the pane beside it (the missed
    // appointments of a busy chain) must not squeeze them over each other.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

public:
    // After the duty schedule editor: what it changed is shown again.
    void OnSchedulesChanged(bool weekly, bool dated);

private slots:
    // The dialogs behind these commands join the module separately; each
    // command has checked its right before it calls its slot.
    void OpenSearch();
    void OpenItemTypes();
    void OpenSchedule();
    void OpenRemoteRefresh();
    void OpenWeek(const QString &rowId);

private:
    void Build();
    void BuildGrid();
    QPushButton *AddButton(QBoxLayout *row, const char *name, const char *text, void (CFormBookingList::*handler)());
    int OnChartNewRange(_BOOKING_ITEM *item);
    int OnChartItemChanged(const LUROVIN_NOTIFY &notify);
    int OnChartDelete(const LUROVIN_NOTIFY &notify);
    int OnChartItemDblClk(_BOOKING_ITEM *item);
    int OnChartItemClick(_BOOKING_ITEM *item);
    void OnBookingChanged(const QString &id, bool changed);
    void OnRegistration(const QString &patient);
    void OnDeleted(const QString &id);
    bool ReportDeletion(BookingStore::Result deleted);
    void ReloadChartItem(const QString &id);
    void ApplyPoll(const BookingListData::PollResult &polled, const QDateTime &stamp);
    void OnConfirmed(const NET_RECORD &record);
    CFormNoArrival *Panel() const;
    int FindRow(CGridCtrl *grid, int column, const QString &name) const;
    void ShowCount();
    void WriteRow(CBookingRecord &record, int row, bool fresh, const CListPatients *patients);
    void MakeSearch();
    // A search's fill stops: its rows still to come are dropped.
    void StopSearch();
    QString UserId() const;
    QString OnlyOwnDoctor() const;   // the user id when the user sees only own appointments
    QDateTime HostNow() const;
    bool Blocked(const QString &workerId) const;
    QString RegisterVisit(int row, int nameColumn, int mobileColumn);

    CBookingModule &m_module;
    PFN_BUS_SEND m_busSend;
    bool m_chainMode = false;
    bool m_headOffice = false;
    CLurovin *m_chart = nullptr;
    CGridCtrl *m_grid = nullptr;
    QDateEdit *m_picker = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_commandBar = nullptr;      // the commands under the splitter bar
    QWidget *m_headOfficeBar = nullptr;   // the branch and doctor row at the head office
    QComboBox *m_branch = nullptr;
    QComboBox *m_doctor = nullptr;
    WORKER_LIST m_staff;
    QDate m_shownDay;
    QDateTime m_lastPoll;
    QRect m_split;
    bool m_tracking = false;
    int m_trackerY = -1;
    QTimer *m_timer = nullptr;
    BookingQueries::SearchScope m_searchScope;
    // Last: a read under way ends before the rest goes.
    CBackgroundRead m_poll;
    std::unique_ptr<CPagedFill<BookingListData::ListedBooking>> m_search;
};
