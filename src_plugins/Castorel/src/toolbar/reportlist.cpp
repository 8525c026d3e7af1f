/*
 * Holds the fixed table of reports and finds a report's name by the meta object of its view class.
 * Items builds a fresh list from static entries, and NameOf searches one such list that it keeps
 * for itself.
 */
#include "reportlist.h"

#include "collectbooking.h"
#include "collectnewpatient.h"
#include "collectnofee.h"
#include "reportappointdoctor.h"
#include "reportbooking.h"
#include "reportcategory.h"
#include "reportcharge.h"
#include "reportmultiple.h"
#include "reportnewpatient.h"
#include "reportpatlog.h"
#include "reportpatlogtime.h"

namespace ReportList {

QList<REPORT_ITEM> Items()
{
    struct Entry {
        const char *name;
        const QMetaObject *viewClass;
        int comparable;
    };
    // The order here is the order of the returned list. The last number is the comparable flag: 1
    // for the statistics, 0 for the three list reports at the end.
    static const Entry kReportEntries[] = {
        {"初复诊统计表", &CReportPatlog::staticMetaObject, 1},
        {"新病人统计表", &CReportNewPatient::staticMetaObject, 1},
        {"初诊点诊统计表", &CReportAppointDoctor::staticMetaObject, 1},
        {"预约统计表", &CReportBooking::staticMetaObject, 1},
        {"综合统计表", &CReportMultiple::staticMetaObject, 1},
        {"就诊时段统计表", &CReportPatlogTime::staticMetaObject, 1},
        {"收费统计表", &CReportCharge::staticMetaObject, 1},
        {"收费大类统计表", &CReportCategory::staticMetaObject, 1},
        {"预约未到表", &CCollectBooking::staticMetaObject, 0},
        {"新病人来源表", &CCollectNewPatient::staticMetaObject, 0},
        {"初诊无消费表", &CCollectNoFee::staticMetaObject, 0},
    };
    QList<REPORT_ITEM> items;
    for (const Entry &entry : kReportEntries) {
        REPORT_ITEM item;
        item.viewClass = entry.viewClass;
        item.name = QString::fromUtf8(entry.name);
        item.comparable = entry.comparable;
        items << item;
    }
    return items;
}

QString NameOf(const QMetaObject *viewClass)
{
    // A null class would otherwise match an item that has no view class and return its name.
    if (!viewClass)
        return QString();
    // Built on the first call and kept; names and classes do not change while the program runs.
    static const QList<REPORT_ITEM> items = Items();
    for (const REPORT_ITEM &item : items)
        if (item.viewClass == viewClass)
            return item.name;
    return QString();
}

} // namespace ReportList
