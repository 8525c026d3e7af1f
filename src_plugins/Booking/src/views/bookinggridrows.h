// What the list view and the missed-appointments panel do alike to a row of
// their appointment grids (column 0: the check box named by the appointment
// id, its item data the confirmation last stored).
#pragma once

#include "bookingstore.h"
#include "bus.h"
#include "listgrid.h"

#include <QString>

#include <functional>
#include <initializer_list>

class CGridCtrl;
class QWidget;

namespace BookingGridRows {

using Column = ListGridColumn;

// A write of the appointment tables waits for the database off the
// interface thread while window stays painted; a failed write (nothing
// stored) is told by its cause. store touches no widget and sends nothing.
BookingStore::Result StoreWaiting(QWidget *window, PFN_BUS_SEND busSend,
                                  const std::function<BookingStore::Result()> &store, const QString &title);

// The appointment grid of a view: not editable, whole rows, sortable by
// header, centred headers; the first count columns of the list.
CGridCtrl *NewGrid(QWidget *parent, std::initializer_list<Column> columns, int count = -1);
// Column 0 of a row: its appointment id and the confirmation shown and stored.
void SetConfirmCell(CGridCtrl *grid, int row, const QString &id, int confirmed);

// A changed box is stored and announced, or put back (no right, no
// connection, failed update); then the row's patient becomes current.
void ConfirmRow(PFN_BUS_SEND busSend, CGridCtrl *grid, int row, int patientColumn);
// Registers the row's patient (a registered one: the current patient); a
// temporary patient is registered as a new patient from the row's name and
// mobile, whose id is returned. Empty otherwise.
QString RegisterRowVisit(PFN_BUS_SEND busSend, CGridCtrl *grid, int row, int nameColumn, int mobileColumn,
                         int patientColumn);
// The new patient goes into the appointment; only a stored change is named
// in the row and announced. beginText: the row's text starting with the begin.
bool StoreArrivedPatient(PFN_BUS_SEND busSend, CGridCtrl *grid, int row, int patientColumn, const QString &patient,
                         const QString &beginText);

} // namespace BookingGridRows
