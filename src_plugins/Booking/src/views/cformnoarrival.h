// The missed-appointments panel "今日未到预约" beside the list view: today's
// appointments whose patients have not arrived, with a clock that colours
// those whose time has passed. It reads its list once; the list view keeps
// it current from the change records.
#pragma once

#include <QWidget>

class CBookingModule;
class CBookingRecord;
class CGridCtrl;
class CListPatients;
class QLabel;
class QTimer;

class CFormNoArrival : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CFormNoArrival(QWidget *parent = nullptr);
    CFormNoArrival(CBookingModule &module, QWidget *parent);

    CGridCtrl *Grid() const { return m_grid; }
    // Writes one appointment into row; below 0 appends one. The row written.
    // A row's patient from the list's patients when given, else asked of the patient module.
    int AddRow(CBookingRecord &record, int row, const CListPatients *patients = nullptr);
    void OnTimer();
    void OnRegister();
    void OnGridDblClk(int row);
    void OnGridSelChanging(int row);
    bool ClockRuns() const;

    // Wide enough for the columns a desk calls a patient from (up to the
    // mobile) whole; the list scrolls sideways to the rest.
    QSize minimumSizeHint() const override;

private:
    void Build();
    // The lead columns widened to what their texts need: the pane is
    // narrow, so there is no room at the right for the grid to give them.
    void FitLeadColumns();

    CBookingModule &m_module;
    CGridCtrl *m_grid = nullptr;
    QLabel *m_clock = nullptr;
    QLabel *m_count = nullptr;
    QTimer *m_timer = nullptr;
    bool m_filled = false;
};
