// The settings sheets as the bus sees them: the pages modules register for
// the local and the system sheet, the rights and menu buttons that lead to
// them, and the opening of a sheet.
#pragma once

#include "bus.h"

#include <QList>

#include <memory>

class CConfigPage;
class CSettingsPage;

class CSettingSheets {
public:
    CSettingSheets(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CSettingSheets();
    CSettingSheets(const CSettingSheets &) = delete;
    CSettingSheets &operator=(const CSettingSheets &) = delete;

    void OnHostInit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    // noRightCheck: the local sheet, whatever system says.
    void OnOpen(bool system, bool noRightCheck);
    void OnAddPage(CSettingsPage *page, bool system);

    // What a sheet of that kind shows, in order.
    QList<CSettingsPage *> SheetPages(bool system);

private:
    void Open(bool system);

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    QList<CSettingsPage *> m_localPages;
    QList<CSettingsPage *> m_systemPages;
    std::unique_ptr<CConfigPage> m_otherPage;   // made when first shown
};
