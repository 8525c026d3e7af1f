// What the work-stage statistics "流程统计" read: the process steps of a date
// range, for one registrar and one stage name, and the patient of an order.
#pragma once

#include "bus.h"

#include <QDate>
#include <QList>
#include <QString>

struct StageStep {
    QString task;
    QString date;
    QString worker;
    QString stage;
    QString product;
    QString patName;
    QString pos;
    double quantity = 0;
    QString note;
    QString timeBegin;
};

namespace StageStatStore {

// Dates compare as text; an empty worker or stage does not narrow the list.
// False without a connection.
bool Query(PFN_BUS_SEND busSend, const QDate &begin, const QDate &end, const QString &workerId, const QString &stage,
           QList<StageStep> &steps);
// Empty when the order is gone.
QString PatientOfOrder(PFN_BUS_SEND busSend, const QString &orderId);

} // namespace StageStatStore
