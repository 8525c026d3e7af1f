// The page "影像管理" of the local settings sheet: JPEG storage, the picture
// report's title and closing line, the diagnosis dialog before printing and
// the watched folder. A changed value acts at once; Apply writes all five.
#pragma once

#include "settingspage.h"

class QCheckBox;
class QLineEdit;

class CConfigPage : public CSettingsPage {
    Q_OBJECT

public:
    explicit CConfigPage(QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;

    QCheckBox *autoJpg() const { return m_autoJpg; }
    QLineEdit *printTitle() const { return m_printTitle; }
    QLineEdit *printEnd() const { return m_printEnd; }
    QCheckBox *addInfo() const { return m_addInfo; }
    QLineEdit *autoPath() const { return m_autoPath; }

private:
    QCheckBox *m_autoJpg;
    QLineEdit *m_printTitle;
    QLineEdit *m_printEnd;
    QCheckBox *m_addInfo;
    QLineEdit *m_autoPath;
};
