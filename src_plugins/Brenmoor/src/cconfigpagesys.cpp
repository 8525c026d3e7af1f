/*
 * Titles the settings page with the same text as CConfigPage.
 */
#include "cconfigpagesys.h"

CConfigPageSys::CConfigPageSys(QWidget *parent)
    : CSettingsPage(parent)
{
    setWindowTitle(QStringLiteral("患者管理"));
}

void CConfigPageSys::Load() {}

bool CConfigPageSys::OnApply()
{
    return true;
}
