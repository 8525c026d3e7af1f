// The data manager dialog "数据管理器": six commands, each explained beside
// its button, and the log of what the last command did. While the dialog is
// open its log takes the lines of the data runs.
#pragma once

#include <QDialog>

class CVarrickModule;
class QPlainTextEdit;
class QPushButton;

class CVarrick_UI : public QDialog {
    Q_OBJECT
public:
    explicit CVarrick_UI(CVarrickModule &module, QWidget *parent = nullptr);
    ~CVarrick_UI() override;

    QStringList LogLines() const;
    // The command buttons in their order: export, import, clean-up, upgrade,
    // maintenance, repair.
    QPushButton *Button(int index) const { return m_buttons[index]; }

private:
    void AddCommand(class QGridLayout *layout, int row, const char *caption, const char *help, void (CVarrick_UI::*run)());
    void OnExport();
    void OnImport();
    void OnCleanUp();
    void OnUpgrade();
    void OnMaintain();
    void OnRepair();

    CVarrickModule &m_module;
    QPlainTextEdit *m_log;
    QPushButton *m_buttons[6] = {};
};
