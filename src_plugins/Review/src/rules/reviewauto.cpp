// See reviewauto.h. Source rows are read and their lease released before any
// revisit is written; a write that fails ends that event's work.
#include "reviewauto.h"

#include "reviewchanges.h"
#include "reviewrules.h"
#include "reviewstore.h"

#include "hostnow.h"
#include "recordsetlease.h"
#include "sqlquote.h"

#include <QDateTime>
#include <QStringList>

namespace ReviewAuto {

namespace {

using ReviewRules::Rule;

// Turns events about receipts, registrations, treatments and treatment plans into planned
// revisits, or removes the revisits when their source goes. Apply picks the handler by the event;
// the handler collects a RevisitSource, from the database or from the event itself, and selects
// the enabled rules of its kind. PlanRevisit then handles one rule at a time: ReviewStore::Plan
// calls back into FillRevisit for the values, and a written row is announced afterwards.
// Registrations replan an existing revisit, while the other sources leave it as it stands.
constexpr int kRuleByItems = 0, kRuleRegistration = 1, kRuleReceipt = 2, kRuleTreatment = 3, kRulePlan = 4;
constexpr int kPlanCompleted = 2;

// The NUL-terminated text from byte offset on; empty at or past the end.
QString EventField(const NET_RECORD &record, uint32_t offset)
{
    // This test has to come first: with an offset beyond len the unsigned subtraction below would
    // wrap to a huge room. The scan also stops at the end of the record, so a field without a NUL
    // is still bounded.
    if (!record.data || offset >= record.len)
        return QString();
    const char *start = static_cast<const char *>(record.data) + offset;
    const uint32_t room = record.len - offset;
    uint32_t length = 0;
    while (length < room && start[length] != '\0')
        ++length;
    return QString::fromUtf8(start, int(length));
}

// What a revisit takes from the record it follows.
struct RevisitSource {
    QString id;
    QString patient;
    QString doctor;
    QString date;      // YYYYMMDD as stored
    QDate start;       // the day the planned date counts from; invalid: none
};

// Anything but eight characters forming a real date gives an invalid day: "20240131" is accepted,
// "2024-01-31" and "20240230" are not. The revisit is then planned without a day.
QDate StoredDay(const QString &date)
{
    return date.size() == 8 ? QDate::fromString(date, QStringLiteral("yyyyMMdd")) : QDate();
}

// Runs on a fresh row or, when replanning, on the loaded one, so whatever is not set here keeps
// its stored value. That holds for the reviewer when revman is not 1, and for the review date when
// the source has no start day.
void FillRevisit(CReviewRecord &revisit, const Rule &rule, const RevisitSource &source)
{
    revisit.SetPatient(source.patient);
    revisit.SetDoctor(source.doctor);
    if (rule.value(QStringLiteral("revman")).toInt() == 1)
        revisit.SetReviewer(source.doctor);
    revisit.SetTreatmentId(source.id);
    revisit.SetTreatmentDate(source.date);
    if (source.start.isValid()) {
        // Calendar days are added: a start of 20240130 with revspantime 3 gives 20240202.
        const QDate planned = source.start.addDays(rule.value(QStringLiteral("revspantime")).toInt());
        if (planned.isValid())
            revisit.SetReviewDate(planned.toString(QStringLiteral("yyyyMMdd")));
    }
    revisit.SetFirstvisit(rule.value(QStringLiteral("revhalf")).toInt());
    revisit.SetContentment(CReviewRecord::kOpenState);
    revisit.SetVisitcon(rule.value(QStringLiteral("revname")));
    // The names mislead: the rule's revisit text goes to visitcon, while revname of the revisit
    // holds the rule's id.
    revisit.SetRevname(rule.value(QStringLiteral("id")));
}

// Plans the revisit of the source by the rule with its log line, then announces it;
// false when the write did not go through.
bool PlanRevisit(PFN_BUS_SEND busSend, const Rule &rule, const RevisitSource &source, bool replan)
{
    CReviewRecord revisit;
    // Both callbacks run inside Plan, within its lock and transaction, which is why the
    // announcement waits until Plan has returned.
    const ReviewStore::Planned planned =
        ReviewStore::Plan(busSend, source.id, rule.value(QStringLiteral("id")), replan, revisit, [&](CReviewRecord &row) {
            FillRevisit(row, rule, source);
            // FillRevisit leaves the date alone without a start day, so a replanned row would keep
            // the day of the earlier appointment.
            if (replan && !source.start.isValid())
                row.SetReviewDate(QString());
        }, [&](CReviewRecord &row) { return ReviewChanges::WrittenNote(busSend, row); });
    // A patient being deleted gets no more revisits; nothing to tell, no user saved this.
    if (planned == ReviewStore::Planned::Failed || planned == ReviewStore::Planned::Refused)
        return false;
    // A kept revisit was neither filled nor written, so there is nothing to announce; it still
    // counts as success and the next rule goes on.
    if (planned != ReviewStore::Planned::Kept)
        ReviewChanges::AnnounceStored(busSend, revisit, planned == ReviewStore::Planned::Inserted);
    return true;
}

// Passes replan as false, so an event that arrives twice finds the first revisit and keeps it. The
// first rule that fails ends the loop, and revisits already planned stay.
void PlanNew(PFN_BUS_SEND busSend, const QList<Rule> &rules, const RevisitSource &source)
{
    for (const Rule &rule : rules) {
        if (!PlanRevisit(busSend, rule, source, false))
            return;
    }
}

// A kind-0 rule names items each followed by ";"; text after the last ";" names none.
bool RuleNamesAnItem(const Rule &rule, const QStringList &items)
{
    QStringList names = rule.value(QStringLiteral("detail")).split(QLatin1Char(';'));
    // An empty detail leaves no names at all, so such a rule matches nothing, not even an item
    // with an empty name. Names must match in full.
    names.removeLast();
    for (const QString &item : items) {
        if (names.contains(item))
            return true;
    }
    return false;
}

void OnReceiptAdded(PFN_BUS_SEND busSend, const QString &receiptId)
{
    // One receipt can trigger both kinds, and each matching rule plans its own revisit. Without
    // enabled rules the database is not read.
    const QList<Rule> rules = ReviewRules::SelectRules(busSend, true, kRuleReceipt) +
                              ReviewRules::SelectRules(busSend, true, kRuleByItems);
    if (rules.isEmpty())
        return;
    RevisitSource source;
    QStringList items;
    {
        CRecordsetLease rs(busSend);
        if (!rs || rs.Query(QStringLiteral("select id, client, server, date, iscancel, original from receipt where id=%1")
                                .arg(SqlQuote(receiptId))) <= 0)
            return;
        // A void's counter-receipt or a refund reverses a receipt that planned its own.
        if (rs.Field("iscancel").toInt() != 0 || !rs.Field("original").isEmpty())
            return;
        // The receipt's fields are copied out now, because the next query reuses the same
        // recordset.
        source = {receiptId, rs.Field("client"), rs.Field("server"), rs.Field("date"), StoredDay(rs.Field("date"))};
        // A failed query gives no positive count, so the loop is skipped and items stays empty, as
        // for a receipt without details.
        const int found = rs.Query(QStringLiteral("select name as a1 from detail where receipt=%1").arg(SqlQuote(receiptId)));
        for (int i = 0; i < found; ++i) {
            items << rs.Field("a1");
            rs->MoveNext();
        }
    }
    // This also stops the kind-2 rules: a receipt without items plans nothing.
    if (items.isEmpty())
        return;
    QList<Rule> matching;
    for (const Rule &rule : rules) {
        // Kind-2 rules match any receipt that got this far; the others need one of their items on
        // it.
        if (rule.value(QStringLiteral("revhalf")).toInt() == kRuleReceipt || RuleNamesAnItem(rule, items))
            matching.append(rule);
    }
    PlanNew(busSend, matching, source);
}

// A registration's revisits, one per kind-1 rule, are kept and replanned.
void OnRegistrationChanged(PFN_BUS_SEND busSend, const NET_RECORD &record)
{
    const QList<Rule> rules = ReviewRules::SelectRules(busSend, true, kRuleRegistration);
    if (rules.isEmpty())
        return;
    RevisitSource source;
    // The fields lie at fixed byte offsets in the event's data, so these numbers must change
    // together with the sender's layout.
    source.id = EventField(record, 0);
    source.doctor = EventField(record, 34);
    source.patient = EventField(record, 68);
    const QDateTime started = QDateTime::fromString(EventField(record, 136), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Only the day counts: "2024-03-05 09:30:00" with a two-day rule plans 20240307. An unreadable
    // time leaves start invalid, and the replan clears the planned day.
    if (started.isValid()) {
        source.start = started.date();
        source.date = source.start.toString(QStringLiteral("yyyyMMdd"));
    }
    for (const Rule &rule : rules) {
        if (!PlanRevisit(busSend, rule, source, true))
            return;
    }
}

void OnPlanStateChanged(PFN_BUS_SEND busSend, const QString &planId)
{
    RevisitSource source;
    int state = -1;
    {
        CRecordsetLease rs(busSend);
        if (!rs || rs.Query(QStringLiteral("select * from treat_plan where id=%1").arg(SqlQuote(planId))) <= 0)
            return;
        state = rs.Field("state").toInt();
        source = {planId, rs.Field("patient"), rs.Field("doctor"), QString(), QDate()};
    }
    // Any state other than completed removes the plan's revisits, so a plan that is reopened loses
    // them and gets new ones when it is completed again. A plan that was not found has already
    // returned above and keeps its revisits.
    if (state != kPlanCompleted) {
        ReviewChanges::DeleteRevisitsOfSource(busSend, planId);
        return;
    }
    // The days count from the host's current day, not from a date in the plan's row. If the host
    // gives no valid time, the revisits are still made, without a planned day.
    const QDateTime now = HostNow(busSend);
    if (now.isValid()) {
        source.start = now.date();
        source.date = source.start.toString(QStringLiteral("yyyyMMdd"));
    }
    PlanNew(busSend, ReviewRules::SelectRules(busSend, true, kRulePlan), source);
}

void OnTreatmentAdded(PFN_BUS_SEND busSend, const QString &treatmentId)
{
    RevisitSource source;
    {
        CRecordsetLease rs(busSend);
        if (!rs || rs.Query(QStringLiteral("select id, patient, doctor, date from treatment where id=%1")
                                .arg(SqlQuote(treatmentId))) <= 0)
            return;
        // The treatment's stored date serves twice: as text for the revisit and, if it parses, as
        // the day the planned date counts from.
        source = {treatmentId, rs.Field("patient"), rs.Field("doctor"), rs.Field("date"), StoredDay(rs.Field("date"))};
    }
    PlanNew(busSend, ReviewRules::SelectRules(busSend, true, kRuleTreatment), source);
}

} // namespace

void Apply(PFN_BUS_SEND busSend, const NET_RECORD &record)
{
    // The mask leaves just the event number, so other bits in flags do not affect the choice.
    switch (record.flags & NET_EVENT_MASK) {
    case NET_CHARGE_RECEIPT_ADDED:
        OnReceiptAdded(busSend, EventField(record, 0));
        break;
    // Removal does not look at the rules, so revisits go even when the rule that planned them has
    // since been disabled.
    case NET_CHARGE_RECEIPT_VOIDED:
    case NET_PATIENT_REGISTRATION_DELETED:
    case NET_TREAT_DELETED:
        ReviewChanges::DeleteRevisitsOfSource(busSend, EventField(record, 0));
        break;
    case NET_PATIENT_REGISTRATION_CHANGED:
        OnRegistrationChanged(busSend, record);
        break;
    case NET_CHARGE_PLAN_STATE_CHANGED:
        OnPlanStateChanged(busSend, EventField(record, 0));
        break;
    case NET_TREAT_ADDED:
        OnTreatmentAdded(busSend, EventField(record, 0));
        break;
    default:
        break;
    }
}

} // namespace ReviewAuto
