#include "consultstore.h"

#include "asktext.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "workername.h"

namespace ConsultStore {

namespace {

struct DeletedConsult {
    QString id;
    QString patient;
    QString consulter;
    QString date;
    QString question;
    QString answer;
    QString section;
};

void LogDeletion(PFN_BUS_SEND busSend, const QString &id, const QString &note, uint16_t token)
{
    const QByteArray idText = id.toUtf8();
    const QByteArray noteText = note.toUtf8();
    LOG_RECORD record{"删除", kLogObject, idText.constData(), noteText.constData(), token};
    BusSend<PM_LOG_WRITE>(busSend, &record, nullptr);
}

void AnnounceDeletion(PFN_BUS_SEND busSend, const QString &id)
{
    const QByteArray data = id.toUtf8();
    NET_RECORD record{NET_CONSULT_DELETED, data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

std::vector<DeletedConsult> ReadConsults(CRecordsetLease &rs, const QString &where)
{
    std::vector<DeletedConsult> rows;
    const int count = rs.Query(QStringLiteral("select id,patient,consulter,date,consult_question,consult_answer,section "
                                              "from consult where %1")
                                   .arg(where));
    for (int i = 0; i < count && !rs->IsEOF(); ++i, rs->MoveNext())
        rows.push_back({rs.Field("id"), rs.Field("patient"), rs.Field("consulter"), rs.Field("date"),
                        rs.Field("consult_question"), rs.Field("consult_answer"), rs.Field("section")});
    return rows;
}

QString DeletionNote(PFN_BUS_SEND busSend, const DeletedConsult &row, const QString &patientName, bool withPatient)
{
    const QString consulter = GetWorkerName(busSend, row.consulter);
    if (withPatient)
        return QStringLiteral("患者：%1,咨询师：%2,时间：%3\r\n咨询问题:%4\r\n回答:%5\r\n删除患者时被关联删除")
            .arg(patientName, consulter, row.date, row.question, row.answer);
    return QStringLiteral("患者：%1, 咨询师：%2,时间：%3\r\n咨询问题:%4\r\n回答:%5")
        .arg(patientName, consulter, row.date, row.question, row.answer);
}

void DeleteRows(PFN_BUS_SEND busSend, CRecordsetLease &rs, const std::vector<DeletedConsult> &rows, bool withPatient)
{
    if (rows.empty())
        return;
    const QString patientName = AskText<PM_PATIENT_GET_NAME>(busSend, rows.front().patient);
    for (const DeletedConsult &row : rows) {
        if (!rs.Execute(QStringLiteral("delete from consult where id=%1").arg(SqlQuote(row.id))))
            continue;
        const QString note = DeletionNote(busSend, row, patientName, withPatient);
        // Another branch's row: logged, never announced.
        const bool local = row.section.isEmpty();
        if (local)
            AnnounceDeletion(busSend, row.id);
        LogDeletion(busSend, row.id, note, local ? NET_CONSULT_DELETED : 0);
    }
}

} // namespace

void DeleteConsults(PFN_BUS_SEND busSend, const QString &patientId, const QString &consultId)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return;
    if (!patientId.isEmpty())
        DeleteRows(busSend, rs, ReadConsults(rs, QStringLiteral("patient=%1").arg(SqlQuote(patientId))), true);
    if (!consultId.isEmpty())
        DeleteRows(busSend, rs, ReadConsults(rs, QStringLiteral("id=%1").arg(SqlQuote(consultId))), false);
}

void ReplaceDoctor(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId)
{
    CRecordsetLease::ExecuteOne(
        busSend, QStringLiteral("update consult set doctor=%1 where doctor=%2").arg(SqlQuote(newId), SqlQuote(oldId)));
}

std::vector<PlannedVisit> PlannedVisits(PFN_BUS_SEND busSend, const QDate &from, const QDate &to)
{
    std::vector<PlannedVisit> visits;
    CRecordsetLease rs(busSend);
    if (!rs)
        return visits;
    const int count = rs.Query(QStringLiteral("select patient,nextDate,doctor,consulter,aim from consult where nextDate>=%1 "
                                              "and nextDate<=%2")
                                   .arg(SqlQuote(from.toString(Qt::ISODate)), SqlQuote(to.toString(Qt::ISODate))));
    for (int i = 0; i < count && !rs->IsEOF(); ++i, rs->MoveNext())
        visits.push_back({rs.Field("patient"), rs.Field("nextDate"), rs.Field("doctor"), rs.Field("consulter"), rs.Field("aim")});
    return visits;
}

} // namespace ConsultStore
