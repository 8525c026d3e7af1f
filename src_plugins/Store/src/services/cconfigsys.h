// The stock module's page "处方/库存" of the system settings sheet: the
// decimals of quantities, batch management, the expiry reminder window and
// the prescription options, all system parameters.
#pragma once

#include "bus.h"
#include "settingspage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CConfigSys : public CSettingsPage {
    Q_OBJECT

public:
    // Shown while StorePrecision is empty; a new database stores it.
    static constexpr const char *kDefaultPrecision = "1";

    explicit CConfigSys(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;

    QComboBox *precision() const { return m_precision; }
    QCheckBox *batchMode() const { return m_batchMode; }
    QLineEdit *storeDate() const { return m_storeDate; }
    QCheckBox *standard() const { return m_standard; }
    QCheckBox *charge() const { return m_charge; }
    QCheckBox *smallStore() const { return m_smallStore; }

private:
    QString Parameter(const char *name) const;
    void SetParameter(const char *name, const QString &value) const;
    void SetChangedParameter(const char *name, const QString &value) const;

    PFN_BUS_SEND m_busSend;
    QComboBox *m_precision;
    QCheckBox *m_batchMode;
    QLineEdit *m_storeDate;
    QCheckBox *m_standard;
    QCheckBox *m_charge;
    QCheckBox *m_smallStore;
};
