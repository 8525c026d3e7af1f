/*
 * Stores a settings page's modified flag, then signals if it is true.
 */
#include "settingspage.h"

CSettingsPage::CSettingsPage(QWidget *parent) : QWidget(parent)
{
}

void CSettingsPage::SetModified(bool modified)
{
    m_modified = modified;
    if (modified)
        emit Modified();
}
