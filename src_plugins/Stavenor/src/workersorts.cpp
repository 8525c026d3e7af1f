/*
 * A single fixed table supplies both the category list and the mask-to-names lookup, so reordering
 * its rows reorders both.
 */
#include "workersorts.h"

const std::array<WORKER_SORT_NAME, 10> &GetWorkerSorts()
{
    // Static, so the returned reference stays valid after the call.
    static const std::array<WORKER_SORT_NAME, 10> sorts = {{
        {WORKER_SORT_DOCTOR, "医生"},
        {WORKER_SORT_ASSISTANT_DOCTOR, "助理医生"},
        {WORKER_SORT_NURSE, "护士"},
        {WORKER_SORT_CASHIER, "前台、收款员"},
        {WORKER_SORT_LOGISTICS, "后勤"},
        {WORKER_SORT_COUNSELLOR, "咨询师"},
        {WORKER_SORT_SALESMAN, "业务员"},
        {WORKER_SORT_TECHNICIAN, "技工"},
        {WORKER_SORT_STOCK_RECIPIENT, "库存领用人"},
        {WORKER_SORT_OTHERS, "其他人员"},
    }};
    return sorts;
}

QString GetWorkerSortNames(int mask)
{
    // Bits without a table row are skipped; mask 0 gives an empty string.
    QString names;
    for (const WORKER_SORT_NAME &sort : GetWorkerSorts()) {
        if (mask & sort.bit)
            names += QString::fromUtf8(sort.name) + QLatin1Char(';');
    }
    return names;
}
