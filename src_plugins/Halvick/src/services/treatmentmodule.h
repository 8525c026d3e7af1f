// The treatment module as the bus sees it, and the state its windows share:
// the workstation settings with their two settings pages, the phrase and
// template caches.
#pragma once

#include "bus.h"
#include "treatmentcache.h"
#include "treatmentsettings.h"

#include <memory>
#include <vector>

class CConfig;
class CConfigSys;
class CSearchRecordPage;
class QWidget;

class CTreatmentModule {
public:
    CTreatmentModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CTreatmentModule();   // the module's unload
    CTreatmentModule(const CTreatmentModule &) = delete;
    CTreatmentModule &operator=(const CTreatmentModule &) = delete;

    // The one instance while the module is loaded, else nullptr.
    static CTreatmentModule *Instance() { return s_instance; }

    void OnHostInit(uint8_t *proceed);
    void OnNetReceived(const NET_RECORD *record, bool localEcho);
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnPatientChanged();
    void OnPatientDeleting(const char *patientId, const char8_t *patientName);
    void OnSearchRun(QWidget *page, int *pageNumber);
    void OnStatQuery(const STAT_QUERY *query, STAT_MONTH_ROWS *rows);
    void OnTableUpgrade(const char *table, int32_t *version);
    void OnStaffReplaced(int kind, const STAFF_REPLACEMENT *replacement);

    MODULE_HANDLE Self() const { return m_self; }
    TreatmentSettings &Settings() { return m_settings; }
    bool SaveTreatmentConfig() { return m_settings.Save(); }
    CTreatmentCache &Cache() { return m_cache; }
    CConfig *ConfigPage() const { return m_config.get(); }
    CConfigSys *ConfigSysPage() const { return m_configSys.get(); }
    CSearchRecordPage *SearchPage(size_t index) const
    {
        return index < m_searchPages.size() ? m_searchPages[index].get() : nullptr;
    }

private:
    bool LoadSettings();
    void RegisterSettingsPages();
    void RegisterRights();
    void RegisterSearchPages();
    void RegisterServices();
    void RegisterTables();

    static CTreatmentModule *s_instance;

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    TreatmentSettings m_settings;
    CTreatmentCache m_cache;
    std::unique_ptr<CConfig> m_config;
    std::unique_ptr<CConfigSys> m_configSys;
    std::vector<std::unique_ptr<CSearchRecordPage>> m_searchPages;   // by date, diagnosis, treatment
};
