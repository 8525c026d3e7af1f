// The charge module's page "收费管理" of the system settings sheet: the
// system-wide charge options, and the buttons of the four repair runs that
// bring old charge data in line with strict charging.
#pragma once

#include "chargerepairs.h"
#include "settingspage.h"

#include <QMap>

#include <functional>

class CChargeModule;

class CConfigSys : public CSettingsPage {
    Q_OBJECT

public:
    explicit CConfigSys(CChargeModule &module, QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;

    void OnAdjustStrict();
    void OnAdjustDebt();
    void OnRepairDuplicateIds();
    void OnRepairBonus();

    QWidget *Control(int id) const { return m_controls.value(id); }

private:
    bool IsTicked(int id) const;
    void Tick(int id, bool ticked);
    ChargeRepairs::Outcome RunRepair(const std::function<ChargeRepairs::Outcome(PFN_BUS_SEND)> &run);

    CChargeModule &m_module;
    QMap<int, QWidget *> m_controls;
};
