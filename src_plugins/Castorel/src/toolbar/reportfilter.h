// The filter of the report toolbar as a report view copies it when it opens:
// the date range (both days count), the ticked doctors and the report kind.
#pragma once

#include "bus.h"

#include <QDate>
#include <QList>

struct ReportFilter {
    static constexpr int kByDoctor = 1;
    static constexpr int kByDay = 2;
    static constexpr int kByMonth = 4;

    QDate begin;
    QDate end;
    QList<WORKER_ITEM> doctors;   // ticked, in tree order
    bool allDoctors = false;      // "全部" ticked: no doctor condition
    int kind = kByDoctor;
};
