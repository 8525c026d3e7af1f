// The one way the lab lists show an order: its patient becomes current and an
// open order view shows the order.
#pragma once

#include "bus.h"

#include <QString>

void ShowOrderOfPatient(PFN_BUS_SEND busSend, const QString &patientId, const QString &orderId);
