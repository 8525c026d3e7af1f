// What the two lab-order search pages read of table task: one page of at
// most a hundred orders by the lab's order number or by send date, within
// the user's staff scope.
#pragma once

#include "bus.h"

#include <QDate>
#include <QList>
#include <QString>

struct LabSearchOrder {
    QString jgsid;
    QString shownNumber;   // jgsid, else the automatic form of the serial
    QString patient;
    QString patName;
    QString doctor;
    QString plant;
    QString category;
    QString type;
    QString dateSend;
    QString dateTry;
    QString dateFinish;
    QString color;
    double cost = 0;
    QString note;
};

namespace LabSearchStore {

constexpr int kPageRows = 100;

// Orders whose number contains text as typed (no wildcards). scope: the
// staff scope's condition on doctor, empty for none. False without a connection.
bool ByNumber(PFN_BUS_SEND busSend, const QString &text, const QString &scope, int page, QList<LabSearchOrder> &orders);
bool BySendDate(PFN_BUS_SEND busSend, const QDate &from, const QDate &to, const QString &doctor, const QString &scope,
                int page, QList<LabSearchOrder> &orders);

} // namespace LabSearchStore
