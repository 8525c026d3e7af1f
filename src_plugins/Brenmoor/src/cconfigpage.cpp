/*
 * Titles the settings page; OnApply reports success unconditionally.
 */
#include "cconfigpage.h"

CConfigPage::CConfigPage(QWidget *parent)
    : CSettingsPage(parent)
{
    setWindowTitle(QStringLiteral("患者管理"));
}

void CConfigPage::Load() {}

bool CConfigPage::OnApply()
{
    return true;
}
