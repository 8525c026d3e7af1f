// See smslists.h.
#include "smslists.h"

#include "recordsetlease.h"
#include "smsfields.h"
#include "sqlquote.h"

CSmsLists::CSmsLists(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
}

CSmsLists::~CSmsLists()
{
    Clear();
}

SMS_TASK CSmsLists::ReadTask(IDbRecordset *recordset)
{
    // Reads the current row without moving on. An empty or unreadable active or type becomes 0:
    // not active, or a template. Being static and sharing no list, it also serves the sender's
    // thread.
    SMS_TASK task;
    task.id = Recordset::Field(recordset, "id");
    task.name = Recordset::Field(recordset, "name");
    task.text = Recordset::Field(recordset, "text");
    task.parameter = Recordset::Field(recordset, "parameter");
    task.active = Recordset::Field(recordset, "active").toInt() != 0;
    task.kind = Recordset::Field(recordset, "type").toInt();
    task.time = Recordset::Field(recordset, "time");
    task.lasttime = Recordset::Field(recordset, "lasttime");
    return task;
}

void CSmsLists::ReadSettingsRow(IDbRecordset *recordset, SmsSettings &settings)
{
    // Only the fields of this one row are set, so calls for several rows add up in the same
    // settings.
    const QString id = Recordset::Field(recordset, "id");
    if (id == QLatin1String("1")) {
        settings.user = Recordset::Field(recordset, "name");
        settings.password = Recordset::Field(recordset, "text");
    } else if (id == QLatin1String("2")) {
        settings.hospital = Recordset::Field(recordset, "text");
    } else if (id == QLatin1String("3")) {
        settings.phone = Recordset::Field(recordset, "text");
    }
}

bool CSmsLists::LoadRows(const char *sql, QList<SMS_TASK *> &list)
{
    // Starts from the known settings, so that a list holding only some of the settings rows does
    // not blank the others.
    SmsSettings settings = Settings();
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return false;
    bool sawSettings = false;
    if (rs->Query(sql) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // Settings rows share the table and can come with the template query; they must not
            // turn up as messages.
            if (IsSettingsRow(rs.Field("id"))) {
                ReadSettingsRow(rs.Get(), settings);
                sawSettings = true;
                continue;
            }
            list.append(new SMS_TASK(ReadTask(rs.Get())));
        }
    }
    if (sawSettings)
        SetSettings(settings);
    return true;
}

const QList<SMS_TASK *> &CSmsLists::LoadSmsList(bool tasks)
{
    QList<SMS_TASK *> &list = tasks ? m_tasks : m_templates;
    // An empty list is the only sign of one not yet read, so an empty table or a failed query is
    // asked again at the next call. A list must be loaded before anything is appended: with one
    // entry in it, the rest would not be read.
    if (list.isEmpty())
        LoadRows(tasks ? "select * from sms_template where type > 0 or type < 0 order by time"
                       : "select * from sms_template where type = 0",
                 list);
    return list;
}

SMS_TASK *CSmsLists::FindSmsTask(const QString &id)
{
    // The pointer returned belongs to the list and is good until DeleteTask or Clear.
    for (SMS_TASK *task : LoadSmsList(true)) {
        if (task->id == id)
            return task;
    }
    return nullptr;
}

SMS_TASK *CSmsLists::FindActiveTask(int kind)
{
    // Rows loaded from the table are in order of time and appended ones follow, so of two active
    // tasks of a kind loaded together the earlier wins.
    for (SMS_TASK *task : LoadSmsList(true)) {
        if (task->kind == kind && task->active)
            return task;
    }
    return nullptr;
}

void CSmsLists::AppendTask(SMS_TASK *task)
{
    m_tasks.append(task);
}

void CSmsLists::AppendTemplate(SMS_TASK *task)
{
    m_templates.append(task);
}

void CSmsLists::DeleteTask(SMS_TASK *task)
{
    // Whatever still shows the task must let go of it before this call.
    m_tasks.removeAll(task);
    delete task;
}

void CSmsLists::DeleteTemplate(SMS_TASK *task)
{
    m_templates.removeAll(task);
    delete task;
}

CSmsLists::RowState CSmsLists::RefreshTask(const QString &id)
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return RowState::Unknown;
    const int rows = rs.Query(QStringLiteral("select * from sms_template where id=%1").arg(SqlQuote(id)));
    // A failed query must not look like a missing row, or the caller would drop a task that still
    // exists.
    if (rows < 0)
        return RowState::Unknown;
    if (rows == 0)
        return RowState::Gone;
    const SMS_TASK row = ReadTask(rs.Get());
    // A template or settings row is no task, nor a row the server matched only
    // by ignoring case or trailing blanks.
    if (row.kind == 0 || IsSettingsRow(row.id) || row.id != id)
        return RowState::Gone;
    // Written over in place, so pointers to the task held elsewhere stay good. The search loads an
    // empty list first, so a row that load brings in is not added twice.
    if (SMS_TASK *task = FindSmsTask(id))
        *task = row;
    else
        m_tasks.append(new SMS_TASK(row));
    return RowState::Read;
}

void CSmsLists::Clear()
{
    // qDeleteAll frees the objects but leaves their pointers in the lists, hence the clearing
    // below.
    qDeleteAll(m_tasks);
    qDeleteAll(m_templates);
    m_tasks.clear();
    m_templates.clear();
}

SmsSettings CSmsLists::Settings()
{
    {
        // Held only for the look at the copy: SetSettings takes the same lock, which is not
        // recursive, and a slow query should not block the other thread.
        QMutexLocker lock(&m_settingsLock);
        if (m_settingsRead)
            return m_settings;
    }
    SmsSettings settings;
    CRecordsetLease rs(m_busSend);
    // Without a connection nothing is marked as read, so the next call tries again.
    if (!rs)
        return settings;
    if (rs->Query("select * from sms_template where id='1' or id='2' or id='3'") > 0) {
        for (; !rs->IsEOF(); rs->MoveNext())
            ReadSettingsRow(rs.Get(), settings);
    }
    SetSettings(settings);
    return settings;
}

void CSmsLists::SetSettings(const SmsSettings &settings)
{
    QMutexLocker lock(&m_settingsLock);
    m_settings = settings;
    m_settingsRead = true;
}

QString CSmsLists::ReplaceClinicTags(QString text)
{
    // One copy for both tags, so a change on the way cannot mix old and new values.
    const SmsSettings settings = Settings();
    return SmsFields::Expand(text, {{SmsFields::kClinic, [&settings] { return settings.hospital; }},
                                    {SmsFields::kClinicPhone, [&settings] { return settings.phone; }}});
}
