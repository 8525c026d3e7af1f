// See reviewrulestore.h.
#include "reviewrulestore.h"

#include "reviewchanges.h"
#include "reviewconfigrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace ReviewRuleStore {

namespace {

void AnnounceRule(PFN_BUS_SEND busSend, uint16_t code, const QString &id)
{
    ReviewChanges::Announce(busSend, code, id.toUtf8());
}

} // namespace

CTableRecord::WriteResult Write(PFN_BUS_SEND busSend, const ReviewRules::Rule &original, ReviewRules::Rule &edited)
{
    const bool isNew = original.value(QStringLiteral("id")).isEmpty();
    if (isNew) {
        QString id;
        // The id is drawn before the lease is taken; an id left empty means none was given, and
        // the write fails before any row is touched.
        BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
        if (id.isEmpty())
            return CTableRecord::WriteResult::Failed;
        edited.insert(QStringLiteral("id"), id);
    } else {
        // The id comes from original whatever the caller put into edited, so an edit cannot end up
        // on another rule's row.
        edited.insert(QStringLiteral("id"), original.value(QStringLiteral("id")));
    }
    CRecordsetLease rs(busSend);
    if (!rs)
        return CTableRecord::WriteResult::Failed;
    CReviewConfigRecord record(rs.Get());
    if (!isNew) {
        // The order matters: the original values go in first and MarkLoaded fixes them as the
        // baseline, then the edited values go over them. If revname alone was changed, revname is
        // the one difference from that baseline. A new rule has no baseline.
        for (const QString &column : ReviewRules::Columns())
            record.SetValue(column, original.value(column));
        record.MarkLoaded();
    }
    for (const QString &column : ReviewRules::Columns())
        record.SetValue(column, edited.value(column));
    const CTableRecord::WriteResult result = record.Write(isNew);
    if (result == CTableRecord::WriteResult::Done) {
        // The edited rule takes the form the table holds, because Keep caches it and the next edit
        // uses the cached values as its original. Text that differed from the row would make that
        // later write look like a change made elsewhere.
        for (const QString &column : ReviewRules::Columns())
            edited.insert(column, CTableRecord::StoredForm(edited.value(column)));
    }
    return result;
}

void Keep(PFN_BUS_SEND busSend, const ReviewRules::Rule &original, const ReviewRules::Rule &edited,
          CTableRecord::WriteResult result)
{
    if (result == CTableRecord::WriteResult::ChangedElsewhere)
        ReviewRules::Reset();   // the next editor starts from the rule as stored
    if (result != CTableRecord::WriteResult::Done)
        return;
    // Cached before it is announced, so this desk already has the new values when the message goes
    // out. A failed write reaches neither step.
    ReviewRules::Store(edited);
    const bool isNew = original.value(QStringLiteral("id")).isEmpty();
    AnnounceRule(busSend, isNew ? NET_REVIEW_RULE_ADDED : NET_REVIEW_RULE_CHANGED, edited.value(QStringLiteral("id")));
}

bool Delete(PFN_BUS_SEND busSend, const QString &id)
{
    CRecordsetLease rs(busSend);
    return rs && rs.Execute(QStringLiteral("delete from review_config where id=%1").arg(SqlQuote(id)));
}

void Forget(PFN_BUS_SEND busSend, const QString &id)
{
    ReviewRules::Remove(id);
    AnnounceRule(busSend, NET_REVIEW_RULE_DELETED, id);
}

} // namespace ReviewRuleStore
