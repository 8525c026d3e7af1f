// The settings service as the bus sees it: the system parameters every
// workstation of the clinic shares, read from a cache filled once per run
// and written through to table parameter.
#pragma once

#include "bus.h"
#include "parametercache.h"

#include <QString>

#include <memory>

class CSettingModule {
public:
    explicit CSettingModule(PFN_BUS_SEND busSend);
    ~CSettingModule();   // the module's unload
    CSettingModule(const CSettingModule &) = delete;
    CSettingModule &operator=(const CSettingModule &) = delete;

    void OnSettingGet(const char *name, QString *value);
    void OnSettingSet(const char *name, const char *value);
    void OnIsHeadOffice(int32_t *headOffice);

    QString Get(const QString &name);
    void Set(const QString &name, const QString &value);

private:
    bool HostWithoutUserInterface();
    void FillCache();
    static bool OnInterfaceThread();
    static bool WriteParameter(IDbRecordset *recordset, CParameterRecord &record, bool isNew);
    void Keep(int index, std::unique_ptr<CParameterRecord> record);
    QString DirectGet(const QString &name);
    void DirectSet(const QString &name, const QString &value);

    PFN_BUS_SEND m_busSend;
    CParameterCache m_cache;
};
