// The appointment item types (table booking_item), loaded on first use and
// shared by every window of the module and by the text-message thread.
// Callers get copies; the lock is never held while the bus is asked.
#pragma once

#include "bus.h"

#include <QMutex>
#include <QString>

#include <vector>

struct BookingItemType {
    QString id;
    QString name;
    QString tag; // the value stored, followed by ";", in booking.aim
    int defLong = 30;
    int color = 0;
    int type = 0; // 0 patient appointment, 1 not about a patient
};

class CBookingItemCache {
public:
    explicit CBookingItemCache(PFN_BUS_SEND busSend)
        : m_busSend(busSend)
    {
    }

    // Loads once (no recordset: stays unloaded and is tried again next time).
    std::vector<BookingItemType> Items(bool load = true);
    // "01;02;" -> "A;B": each tag before a ";" becomes its item's name, or
    // stays as it is; text after the last ";" is ignored.
    QString Names(const QString &tags);
    void Reset();
    // The item type editor's changes, seen at once by this workstation's windows.
    void Put(const BookingItemType &item); // replaces the one with its id, else appends
    void Remove(const QString &id);

private:
    PFN_BUS_SEND m_busSend;
    QMutex m_mutex;
    bool m_loaded = false;
    std::vector<BookingItemType> m_items;
};
