// A module owning one table, for the registry's tests: it registers the table
// while it starts and creates it when asked, says when a prototype of it is
// deleted, and reports two progress lines in a maintenance run. Built three
// times: starting normally (owned_live, owned_more) and refusing to start
// after it registered (owned_gone), so the host frees it at once.
#include "bus.h"
#include "tablerecord.h"
#include "trace.h"

#include <QThread>

namespace {

PFN_BUS_SEND busSend = nullptr;

class COwnedRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    ~COwnedRecord() override { Trace("%s prototype deleted", OWNED_TABLE); }
    QString GetTableName() override { return QStringLiteral(OWNED_TABLE); }
    TABLE_FIELD_LIST &GetFieldList() override
    {
        static TABLE_FIELD_LIST fields{{QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY}};
        return fields;
    }
    CTableRecord *CreateNew() override { return new COwnedRecord(m_pRecordset); }
};

void OnHostInit(intptr_t, intptr_t b)
{
    auto *desc = new TABLE_DESC;
    desc->record = new COwnedRecord;
    desc->detailRecord = new COwnedRecord;
    desc->caption = "测试表";
    desc->version = 0;
    busSend(PM_TABLE_REGISTER, reinterpret_cast<intptr_t>(desc), 0);
    if (REFUSE_START)
        *reinterpret_cast<uint8_t *>(b) = 0;
}

void OnTableUpgrade(intptr_t a, intptr_t b)
{
    auto *version = reinterpret_cast<int32_t *>(b);
    if (!a || !version || qstricmp(reinterpret_cast<const char *>(a), OWNED_TABLE) != 0 || *version != 0)
        return;
    IDbRecordset *recordset = nullptr;
    busSend(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&recordset));
    if (!recordset)
        return;
    if (recordset->Execute("CREATE TABLE " OWNED_TABLE " (id char(32) NOT NULL default '')"))
        *version = 1;
    recordset->Release();
}

// Slow enough that a run that did not wait for each handler would mix the lines.
void OnTableMaintain(intptr_t, intptr_t)
{
    for (int step = 1; step <= 2; ++step) {
        const QByteArray line = QByteArray(OWNED_TABLE " 修复 ") + QByteArray::number(step);
        busSend(PM_TABLE_PROGRESS, reinterpret_cast<intptr_t>(line.constData()), 0);
        QThread::msleep(20);
    }
}

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND send)
{
    busSend = send;
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnHostInit));
    busRegister(PM_HOST_INIT, self, &OnHostInit);
    busRegister(PM_TABLE_UPGRADE, self, &OnTableUpgrade);
    busRegister(PM_TABLE_MAINTAIN, self, &OnTableMaintain);
}
