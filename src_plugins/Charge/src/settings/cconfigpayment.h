// The charge module's page "票据号、缴费方式" of the system settings sheet:
// how receipt numbers are made, the start of the serial numbers, and which
// of the seven configurable payment methods are on and what they are called.
#pragma once

#include "settingspage.h"

#include <QMap>

class CChargeModule;

class CConfigPayment : public CSettingsPage {
    Q_OBJECT

public:
    explicit CConfigPayment(CChargeModule &module, QWidget *parent = nullptr);

    void Load() override;
    // False when no numbering mode is chosen; the payment methods are saved all the same.
    bool OnApply() override;
    // Makes the typed start number the next serial receipt number.
    void OnChangeStartNumber();

    QWidget *Control(int id) const { return m_controls.value(id); }

private:
    void ShowNextSerial();
    void SavePaymentMethods();
    int ChosenMode() const;   // 0 when no mode is chosen

    CChargeModule &m_module;
    QMap<int, QWidget *> m_controls;
};
