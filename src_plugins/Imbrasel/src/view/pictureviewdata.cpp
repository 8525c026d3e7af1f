/*
 * Reads and writes rows of table picture, with a recordset leased for the length of one call and
 * no state kept between calls. The readers quote the values they search by and return plain
 * strings. For a save, the caller passes back the PictureInfo it was shown, and the row is read
 * again and compared with it before it is written.
 */
#include "pictureviewdata.h"

#include "picturerecord.h"
#include "recordsetlease.h"
#include "sqlquote.h"

namespace PictureViewData {

namespace {

// Reads the row the recordset stands on. The query must have selected section; withGraph is false
// where it did not select graph, which then stays empty.
ListedPicture ListedRow(CRecordsetLease &rs, bool withGraph)
{
    return {rs.Field("id"), rs.Field("Path"), rs.Field("note"), withGraph ? rs.Field("graph") : QString(), !rs.Field("section").isEmpty()};
}

} // namespace

bool ListForOwner(PFN_BUS_SEND busSend, const QString &owner, bool withOuter, std::vector<ListedPicture> &out)
{
    out.clear();
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // Ordered by date and id, so the box shows the same order on every desk.
    const int rows = rs.Query(QStringLiteral("select id,Path,note,graph,section from picture where owner=%1%2 order by date,id")
                                  .arg(SqlQuote(owner), withOuter ? QString() : QStringLiteral(" and section=''")));
    // Only a negative count is a failure; a patient without pictures gives true and an empty list.
    if (rows < 0)
        return false;
    for (int i = 0; i < rows && !rs->IsEOF(); ++i, rs->MoveNext()) {
        ListedPicture row = ListedRow(rs, true);
        if (!row.path.isEmpty())
            out.push_back(row);
    }
    return true;
}

bool Find(PFN_BUS_SEND busSend, const QString &id, ListedPicture &out)
{
    CRecordsetLease rs(busSend);
    // No row and a failed query both give false, and out keeps its old value.
    if (!rs || rs.Query(QStringLiteral("select id,Path,note,section from picture where id=%1").arg(SqlQuote(id))) <= 0)
        return false;
    out = ListedRow(rs, false);
    return true;
}

bool Info(PFN_BUS_SEND busSend, const QString &id, PictureInfo &out)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select date,type,param1,section from picture where id=%1").arg(SqlQuote(id))) <= 0)
        return false;
    out = {rs.Field("date"), rs.Field("type"), rs.Field("param1"), rs.Field("section")};
    return true;
}

CTableRecord::WriteResult SaveStageAndDate(PFN_BUS_SEND busSend, const QString &id, const PictureInfo &shown,
                                           const QString &type, const QString &date)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return CTableRecord::WriteResult::Failed;
    CPictureRecord row(rs.Get());
    const CTableRecord::WriteResult read = row.ReadRow(id);
    if (read != CTableRecord::WriteResult::Done)
        return read;
    // Only stage and date are compared. If the form showed stage A and the row now holds B,
    // nothing is written, even when the date still matches.
    if (row.GetType() != shown.type || row.GetDate() != shown.date)
        return CTableRecord::WriteResult::ChangedElsewhere;
    row.SetValue(QStringLiteral("type"), type);
    row.SetValue(QStringLiteral("date"), date);
    return row.Write(false);
}

} // namespace PictureViewData
