// What the left-bar page "加工单区" reads and writes of table task: the
// orders sent recently, one order by id, an order's current stage.
#pragma once

#include "bus.h"

#include <QDate>
#include <QList>
#include <QString>

struct WorkSpaceOrder {
    QString id;
    QString jgsid;   // as shown: the automatic form of the serial when the order has no number
    QString patient;
    QString patName;
    QString type;
    QString salesman;
    QString dateSend;
    QString stage;
};

namespace WorkSpaceStore {

// Sent from today minus days to today, both included; only today for days
// of 0 or less. False without a connection.
bool LoadRecent(PFN_BUS_SEND busSend, const QDate &today, int days, QList<WorkSpaceOrder> &orders);
// False when the order is gone or there is no connection.
bool ReadOrder(PFN_BUS_SEND busSend, const QString &orderId, WorkSpaceOrder &order);
bool WriteStage(PFN_BUS_SEND busSend, const QString &orderId, const QString &stage);

} // namespace WorkSpaceStore
