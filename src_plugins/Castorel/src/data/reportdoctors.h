// The doctors the reports may show: beside the active doctors of the staff
// register, anyone who saw a patient or took a receipt as its doctor (a
// doctor who left, a worker of another category), so that each can be chosen.
#pragma once

#include "bus.h"

#include <QDate>
#include <QStringList>

namespace ReportDoctors {

// Ids of the doctors of visits and receipts between begin and end (both
// days included), each once, none empty.
QStringList Seen(PFN_BUS_SEND busSend, const QDate &begin, const QDate &end);

} // namespace ReportDoctors
