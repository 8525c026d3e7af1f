// The dialog "患者无关预约": one appointment that concerns no patient (a
// meeting, a leave) for several doctors at once, from a range drawn in the
// chart. The chart item then carries the appointment of its own doctor.
#pragma once

#include "bus.h"
#include "lurovinrecords.h"

#include <QDialog>

class CBookingModule;
class CGridCtrl;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimeEdit;

class CDlgBooking2 : public QDialog {
    Q_OBJECT
public:
    CDlgBooking2(CBookingModule &module, _BOOKING_ITEM &item, QWidget *parent);

    // True when the appointment of the item's own doctor was saved.
    bool Saved() const { return m_saved; }
    CGridCtrl *Doctors() const { return m_doctors; }
    void accept() override;

private:
    void BuildControls();
    void FillDoctors();

    CBookingModule &m_module;
    PFN_BUS_SEND m_busSend;
    _BOOKING_ITEM &m_item;
    bool m_saved = false;
    CGridCtrl *m_doctors = nullptr;
    QLabel *m_items = nullptr;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_start = nullptr;
    QTimeEdit *m_end = nullptr;
    QLineEdit *m_length = nullptr;
};
