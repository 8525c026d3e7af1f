// The page "预约设置" of the local settings sheet: the chart's hours and
// display bits and the list options of this workstation.
#pragma once

#include "settingspage.h"

class CBookingModule;
class QCheckBox;
class QLineEdit;

class CConfigPage : public CSettingsPage {
    Q_OBJECT
public:
    explicit CConfigPage(CBookingModule &module, QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;

private:
    QCheckBox *Box(const char *name, const char *text);

    CBookingModule &m_module;
    QLineEdit *m_begin = nullptr;
    QLineEdit *m_end = nullptr;
    QCheckBox *m_showName = nullptr;
    QCheckBox *m_showDate = nullptr;
    QCheckBox *m_showTime = nullptr;
    QCheckBox *m_showNote = nullptr;
    QCheckBox *m_tenMinutes = nullptr;
    QCheckBox *m_severalDays = nullptr;
    QCheckBox *m_zoom = nullptr;
    QCheckBox *m_modifyPrompt = nullptr;
    QCheckBox *m_switch = nullptr;
    QCheckBox *m_todayFirst = nullptr;
};
