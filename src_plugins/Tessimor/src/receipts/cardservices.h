// What the charge dialog asks of member cards while it prices a receipt: the
// patient's active card with its plan, the running promotions and the
// payable amount of each line under the plan's discounts.
#pragma once

#include "bus.h"
#include "plancache.h"
#include "planusage.h"

class CCardServices {
public:
    CCardServices(PFN_BUS_SEND busSend, CPlanCache &cache, CPlanUsage &usage);

    void FindForPatient(const QString *patientId, CARD_CONTEXT *context);   // PM_CARD_FIND_FOR_PATIENT
    void ListPromotions(int type, CARD_CONTEXT_LIST *list);                 // PM_CARD_LIST_PROMOTIONS
    void CalcDiscount(const CARD_DISCOUNT_QUERY *query, double *payable);  // PM_CARD_CALC_DISCOUNT

private:
    QString Today() const;

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
    CPlanUsage &m_usage;
};
