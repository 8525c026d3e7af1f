/*
 * Lists first visits without a valid receipt, in pages that end on a whole time. Each page's
 * reader runs two statements: the first finds the time the page ends with, the second reads the
 * visits after the previous page's last time up to that one. The count has a statement of its own
 * over the same conditions.
 */
#include "collectnofee.h"

#include "listpages.h"
#include "newpatientqueries.h"

namespace {

// The columns read, in the order the row keeps them.
enum NoFeeColumn { kNoFeeId, kNoFeePatient, kNoFeeDoctor, kNoFeeStart, kNoFeeKnown, kNoFeeName, kNoFeeNumber, kNoFeeMobile };
// Kept in step with NoFeeColumn, by which the rows are indexed.
const QList<const char *> kNoFeeColumns{"id",    "patient",      "doctor", "start_patient",
                                        "known", "patient_name", "number", "mobile"};

} // namespace

CCollectNoFee::CCollectNoFee(QWidget *parent)
    : CListReport(parent)
{
}

void CCollectNoFee::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    SetListColumns({{"初诊日期", 90}, {"患者姓名", 70}, {"病历号", 90}, {"手机号", 90}, {"就诊医生", 70}});
    StartList();
}

CListReport::Fill::Reader CCollectNoFee::ReadList(bool countOnly, const QStringList *after, int limit) const
{
    const QString dates = BuildDateCondition(QStringLiteral("l.start_patient"), 2);
    const QString doctors = BuildDoctorCondition(QStringLiteral("l.doctor"));
    // The ticked doctors also limit the receipts, so a receipt under another ticked doctor than
    // the visit's own counts as well.
    const QString servers = BuildDoctorCondition(QStringLiteral("r.Server"));
    const PFN_BUS_SEND busSend = ModuleBus();
    if (countOnly) {
        const QString sql = NewPatientQueries::UnpaidFirstVisitCount(dates, doctors, servers);
        return [busSend, sql] { return ListPages::ReadCount(busSend, sql); };
    }
    const QString afterStart = after ? after->value(kNoFeeStart) : QString();
    // With limit 2 and visits at 09:00, 09:05 and 09:05 the bound is 09:05 and the page holds all
    // three; the next starts after 09:05, so a page may exceed the limit but splits no time.
    const QString bound = NewPatientQueries::UnpaidFirstVisitBound(dates, doctors, servers, afterStart, limit);
    return [busSend, dates, doctors, servers, afterStart, bound] {
        bool lent = false;
        const QString upTo = ListPages::ReadValue(busSend, bound, "bound", &lent);
        // An empty bound means no visits are left. It must not reach the second statement, where
        // an empty upTo reads to the end.
        if (!lent || upTo.isEmpty())
            return ListPages::Page{lent, -1, {}};
        return ListPages::ReadRows(busSend, NewPatientQueries::UnpaidFirstVisits(dates, doctors, servers, afterStart, upTo),
                                   kNoFeeColumns);
    };
}

void CCollectNoFee::WriteListRow(const QStringList &row, int gridRow)
{
    const PatientTexts patient = Patient(row[kNoFeePatient], row[kNoFeeKnown], row[kNoFeeName], row[kNoFeeNumber],
                                         row[kNoFeeMobile]);
    WritePackedRow(gridRow, {row[kNoFeeStart].left(10), patient.name, patient.number, patient.mobile,
                             WorkerName(row[kNoFeeDoctor])});
}
