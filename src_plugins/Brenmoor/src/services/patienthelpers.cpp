#include "patienthelpers.h"

#include "netslots.h"
#include "patientbus.h"
#include "patientglobals.h"

#include "checkright.h"
#include "configxml.h"
#include "nettleby.h"
#include "sqlquote.h"
#include "xmldomopt.h"

#include <QStandardItem>

#include <cstring>
#include "recordsetlease.h"

namespace {

constexpr int kHelpersRightOwnPatients = 1861;

struct OptionKey {
    const char *key;
    bool PATIENT_OPTIONS::*flag;   // nullptr: the number nRecentDate
};

const OptionKey kSavedKeys[] = {
    {"bOrderByBLH", &PATIENT_OPTIONS::bOrderByBLH}, {"bAllPatient", &PATIENT_OPTIONS::bAllPatient},
    {"nRecentDate", nullptr},                       {"bLastDocEmpty", &PATIENT_OPTIONS::bLastDocEmpty},
    {"bCaller", &PATIENT_OPTIONS::bCaller},         {"bNotifyDoc", &PATIENT_OPTIONS::bNotifyDoc},
    {"bFileMode", &PATIENT_OPTIONS::bFileMode},
};

// Count of patients created since the day or month given (all time for an empty period).
bool CountCreated(const QString &period, int &count)
{
    QString sql = QStringLiteral("select count(*) as sum from operlog where token=%1").arg(NET_PATIENT_ADDED);
    if (!period.isEmpty())
        sql += QStringLiteral(" and date>=%1 and date<%2").arg(SqlQuote(period), SqlQuote(period + u'}'));
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return false;
    const bool found = rs->Query(sql.toUtf8().constData()) > 0;
    if (found)
        count = atoi(rs->GetField("sum"));
    return found;
}

QString Padded(int number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

} // namespace

QString MakePatientNumber(QString mode)
{
    if (mode.isEmpty())
        mode = GetParameter("PatNumberMode");
    const QDate today = HostNow(PatientBus()).date();
    QString period;
    int width = 0;
    if (mode == QLatin1String("1") || mode == QLatin1String("3")) {
        period = today.toString(QStringLiteral("yyyy-MM-dd"));
        width = mode == QLatin1String("1") ? 2 : 3;
    } else if (mode == QLatin1String("2") || mode == QLatin1String("4")) {
        period = today.toString(QStringLiteral("yyyy-MM"));
        width = mode == QLatin1String("2") ? 3 : 4;
    } else if (mode != QLatin1String("5")) {
        return QString();
    }
    int count = 0;
    if (!CountCreated(period, count))
        return QString();
    const int n = count + 1;
    if (mode == QLatin1String("5")) {
        const QString bits = GetParameter("PatNumBit");
        const int digits = bits.isEmpty() ? 6 : qBound(0, bits.toInt(), 64);
        return Padded(n + GetParameter("PatNumBase").toInt(), digits);
    }
    return period.remove(u'-') + Padded(n, width);
}

bool CountCreatedPatients(int &count)
{
    return CountCreated(QString(), count);
}

QString GetOwnPatientFilter()
{
    if (!CheckRight(PatientBus(), kHelpersRightOwnPatients, false))
        return QStringLiteral("1=1");
    const QString user = SqlQuote(CurrentUserId());
    return QStringLiteral("(first_doctor=%1 or last_doctor=%1)").arg(user);
}

QString GetCureStateName(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("尚未开始");
    case 1:
        return QStringLiteral("正在治疗");
    case 2:
        return QStringLiteral("治疗结束");
    default:
        return QString();
    }
}

QString GetPatlogStateMark(int flags)
{
    if (flags & 4)
        return QStringLiteral("√");
    if (flags & 2)
        return QStringLiteral("￥");
    return QString();
}

void UpdateDoctorBusyCount(const char *workerId, const char *timeMark, bool increment)
{
    if (!workerId || !timeMark)
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    const QString id = SqlQuote(QString::fromUtf8(workerId));
    // A count that was never raised here stays at zero.
    const QString sql = QStringLiteral("update worker set state=%1,time_mark=%2 where id=%3")
                            .arg(increment ? QStringLiteral("state+1") : QStringLiteral("greatest(state-1,0)"),
                                 SqlQuote(QString::fromUtf8(timeMark)), id);
    if (rs->Execute(sql.toUtf8().constData()) &&
        rs->Query(QStringLiteral("select state from worker where id=%1").arg(id).toUtf8().constData()) > 0) {
        // Staff id, the new busy count in one byte, then the time mark.
        QByteArray data = NetRecordWithTail(NET_ID_FIELD_SIZE + 1, QString::fromUtf8(timeMark));
        PutNetText(data, 0, NET_ID_FIELD_SIZE, QString::fromUtf8(workerId));
        data[NET_ID_FIELD_SIZE] = static_cast<char>(atoi(rs->GetField("state")) & 0xFF);
        SendNetRecord(NET_STAFF_STATE_CHANGED, data);
    }
}

void SaveSysConfig()
{
    CXmlDomOpt xml;
    if (!OpenConfigForWrite(xml))
        return;
    if (!xml.NodeExists(QStringLiteral("Root/SysConfig")))
        xml.AddRootChild(QStringLiteral("SysConfig"));
    for (const OptionKey &option : kSavedKeys) {
        const QString key = QStringLiteral("SysConfig/") + QLatin1String(option.key);
        if (!xml.NodeExists(key))
            xml.AddElement(QStringLiteral("SysConfig"), QLatin1String(option.key));
        const QString text = option.flag ? QLatin1String(PatientOptions.*option.flag ? "true" : "false")
                                         : QString::number(PatientOptions.nRecentDate);
        xml.SetValue(text, key);
    }
    SaveConfig(xml);
    xml.Close();
}

bool ReadSysConfig()
{
    CXmlDomOpt xml;
    if (!CXmlDomOpt::IsInitialComSuccess())
        return false;
    xml.LoadFile(ConfigXmlPath());
    QString value;
    const auto flag = [&](const char *path, bool &target) {
        if (xml.GetValue(value, QLatin1String(path)))
            target = value == QLatin1String("true");
    };
    flag("SysConfig/bAllPatient", PatientOptions.bAllPatient);
    flag("SysConfig/bOrderByBLH", PatientOptions.bOrderByBLH);
    if (xml.GetValue(value, QStringLiteral("SysConfig/nRecentDate"))) {
        const int days = value.toInt();
        PatientOptions.nRecentDate = days < 0 || days > 3600 ? 30 : days;
    }
    flag("DBConnect/bKeepAlive", PatientOptions.bKeepAlive);
    flag("SysConfig/bLastDocEmpty", PatientOptions.bLastDocEmpty);
    flag("SysConfig/bCaller", PatientOptions.bCaller);
    flag("SysConfig/bNotifyDoc", PatientOptions.bNotifyDoc);
    flag("SysConfig/bFileMode", PatientOptions.bFileMode);
    xml.Close();
    return true;
}

QString BuildSectionFilter(Nettleby *combo)
{
    QStringList ids{QString()};
    for (QStandardItem *item = combo ? combo->GetFirstCheckedItem() : nullptr; item;
         item = combo->GetNextCheckedItem(item)) {
        const auto *domain = reinterpret_cast<const DOMAIN_ITEM *>(combo->GetItemData(item));
        if (domain && domain->kind != 1)
            ids << domain->id;
    }
    return QStringLiteral("section IN(%1)").arg(SqlQuoteList(ids));
}
