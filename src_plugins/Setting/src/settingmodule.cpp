// Two ways to the parameters: through the cache (every workstation with a
// user interface) and straight to the database (a host without one, which
// answers PM_HOST_GET_SERVER_MODE with 0 or more).
#include "settingmodule.h"

#include "messagebox.h"
#include "savewait.h"
#include "sqlquote.h"
#include "trace.h"
#include "recordsetlease.h"

#include <QApplication>
#include <QThread>

namespace {

const char kSaveFailed[] = "保存失败";

QByteArray Sql(const QString &text)
{
    return text.toUtf8();
}

} // namespace

CSettingModule::CSettingModule(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
    Trace("SETTING.DLL Initializing!\n");
}

CSettingModule::~CSettingModule()
{
    Trace("SETTING.DLL Terminating!\n");
}

void CSettingModule::OnSettingGet(const char *name, QString *value)
{
    if (name && value)
        *value = Get(QString::fromUtf8(name));
}

void CSettingModule::OnSettingSet(const char *name, const char *value)
{
    if (name && value)
        Set(QString::fromUtf8(name), QString::fromUtf8(value));
}

void CSettingModule::OnIsHeadOffice(int32_t *headOffice)
{
    if (headOffice)
        *headOffice = Get(QStringLiteral("DBClass")).compare(QLatin1String("head"), Qt::CaseInsensitive) == 0;
}

bool CSettingModule::HostWithoutUserInterface()
{
    int32_t mode = -1;
    BusSend<PM_HOST_GET_SERVER_MODE>(m_busSend, 0, &mode);
    return mode >= 0;
}


// Without a recordset the cache stays unloaded, so the next lookup tries again.
void CSettingModule::FillCache()
{
    if (m_cache.IsLoaded())
        return;
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return;
    m_cache.Fill(recordset);
}

QString CSettingModule::Get(const QString &name)
{
    if (HostWithoutUserInterface())
        return DirectGet(name);
    FillCache();
    QString value;
    m_cache.Lookup(name, &value);
    return value;
}

void CSettingModule::Set(const QString &name, const QString &value)
{
    // Refused rather than cut by the server and reported as saved.
    const bool fits = value.toUcs4().size() <= CParameterRecord::kStrValueWidth;
    if (HostWithoutUserInterface()) {
        if (fits)
            DirectSet(name, value);
        else
            Trace("SETTING: %s not saved, longer than %d characters\n", name.toUtf8().constData(),
                  int(CParameterRecord::kStrValueWidth));
        return;
    }
    if (!fits) {
        ShowMessageBox(QString::fromUtf8(kSaveFailed), QString(), QMessageBox::Ok);
        return;
    }
    FillCache();
    std::unique_ptr<CParameterRecord> record;
    const int index = m_cache.CopyOf(name, record);
    if (index < 0) {
        QString id;
        BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
        record = std::make_unique<CParameterRecord>();
        record->SetId(id);
        record->SetType(1);
    }
    record->SetName(name);
    record->SetStrValue(value);
    // A settings page waits for the server off the interface thread; a
    // worker of another module's sets the value on its own thread.
    if (!OnInterfaceThread()) {
        CRecordsetLease lease(m_busSend);
        if (lease && WriteParameter(lease.Get(), *record, index < 0))
            Keep(index, std::move(record));
        return;
    }
    CSaveWait wait(QApplication::activeWindow(), m_busSend, record.get());
    if (!wait.Run([&] {
            CRecordsetLease lease(m_busSend);
            return lease && WriteParameter(lease.Get(), *record, index < 0);
        })) {
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QString::fromUtf8(kSaveFailed), QString(), QMessageBox::Ok);
        return;
    }
    Keep(index, std::move(record));
}

bool CSettingModule::OnInterfaceThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return qobject_cast<const QApplication *>(app) && QThread::currentThread() == app->thread();
}

// The statement runs on a copy, so a failed save leaves the cached value as
// the database still has it. A saved row is read back: the server may have
// shortened the value and the record rewrites some characters on the way.
bool CSettingModule::WriteParameter(IDbRecordset *recordset, CParameterRecord &record, bool isNew)
{
    record.m_pRecordset = recordset;
    // A parameter's value is the last one set, so it is written whole; a row
    // deleted meanwhile counts as not saved.
    const bool saved = record.Write(isNew) == CTableRecord::WriteResult::Done;
    if (saved) {
        const QString reread = QStringLiteral("select * from parameter where id=%1").arg(SqlQuote(record.GetValue(QStringLiteral("id"))));
        if (recordset->Query(Sql(reread).constData()) > 0)
            record.CopyRow();
    }
    record.m_pRecordset = nullptr;
    return saved;
}

void CSettingModule::Keep(int index, std::unique_ptr<CParameterRecord> record)
{
    if (index < 0)
        m_cache.Append(std::move(record));
    else
        m_cache.Replace(index, *record);
}

QString CSettingModule::DirectGet(const QString &name)
{
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return {};
    const QString sql = QStringLiteral("select strValue from parameter where type=1 and name=%1").arg(SqlQuote(name));
    QString value;
    if (recordset->Query(Sql(sql).constData()) > 0)
        value = QString::fromUtf8(recordset->GetField("strValue"));
    return value;
}

void CSettingModule::DirectSet(const QString &name, const QString &value)
{
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return;
    const QString quotedName = SqlQuote(name);
    const QString quotedValue = SqlQuote(value);
    const QString lookup = QStringLiteral("select id from parameter where type=1 and name=%1").arg(quotedName);
    if (recordset->Query(Sql(lookup).constData()) > 0) {
        recordset->Execute(Sql(QStringLiteral("update parameter set strValue=%1 where type=1 and name=%2")
                                   .arg(quotedValue, quotedName)).constData());
    } else {
        recordset->Execute(Sql(QStringLiteral("INSERT INTO parameter(type,id,name,strValue) VALUES(1,%1,%1,%2)")
                                   .arg(quotedName, quotedValue)).constData());
    }
}
