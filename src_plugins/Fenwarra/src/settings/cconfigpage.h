// The page "数字化X光机" of the local settings sheet: the device kind, the
// SIDEXIS mailbox files, the vendor programs' paths and the Planmeca folder. Applying writes the
// settings back when anything differs from what was loaded.
#pragma once

#include "settingspage.h"

#include <QList>

#include <functional>
#include <QString>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QRadioButton;
struct DeviceSettings;

class CConfigPage : public CSettingsPage {
    Q_OBJECT
public:
    explicit CConfigPage(DeviceSettings &settings, QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;

    // Called after each save (the module restarts its watcher on the new settings).
    void SetOnSaved(std::function<void()> onSaved) { m_onSaved = std::move(onSaved); }

private:
    struct PathField {
        QString DeviceSettings::*setting;
        QLineEdit *edit;
        QString suffix;
        QString filter;   // empty: a folder is chosen
    };
    struct KindButton {
        int kind;
        QRadioButton *button;
    };

    QWidget *BuildKinds();
    QWidget *BuildSironaGroup();
    void AddPathRow(QGridLayout *grid, int row, const char *label, QString DeviceSettings::*setting, const char *objectName,
                    const char *suffix, const char *filter);
    void Browse(const PathField &field);

    DeviceSettings &m_settings;
    QList<PathField> m_paths;        // in the order apply reads them
    QList<KindButton> m_kinds;       // in the order apply looks for the checked one
    QCheckBox *m_receiveNew = nullptr;
    std::function<void()> m_onSaved;
    bool m_changed = false;          // kept after a save: each later apply saves again
};
