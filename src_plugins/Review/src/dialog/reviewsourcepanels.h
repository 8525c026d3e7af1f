// The source record of a revisit beside the record dialog: a receipt with its
// lines, a registration, or a treatment plan with its items, as label and
// value cells of a list grid; a treatment record as one card of the cases
// list. Each reads its record by id; a record that cannot be read shows
// nothing.
#pragma once

#include "bus.h"

#include <QString>

class CGridCtrl;
class CTarrow;

namespace ReviewSourcePanels {

void FillReceipt(PFN_BUS_SEND busSend, CGridCtrl *grid, const QString &receiptId);
// The day's paid sum of the patient comes from the receipts of treatmentDate.
void FillRegistration(PFN_BUS_SEND busSend, CGridCtrl *grid, const QString &patlogId, const QString &patientId,
                      const QString &treatmentDate);
void FillPlan(PFN_BUS_SEND busSend, CGridCtrl *grid, const QString &planId);
bool FillTreatment(PFN_BUS_SEND busSend, CTarrow *cases, const QString &treatmentId);

} // namespace ReviewSourcePanels
