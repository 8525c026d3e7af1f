// "治疗计划打印设置": this workstation's options of the treatment plan
// notice, kept in Config.xml under Treat_Plan. They apply from the next print.
#pragma once

#include <QDialog>
#include <QMap>

class CDlgPrintSet : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgPrintSet(QWidget *parent = nullptr);

    int DoModal();
    // Shows the stored options; an option not stored shows its suggestion.
    void OnInitDialog();
    // Stores every option as typed; the dialog stays open when that fails.
    void OnOK();

    QWidget *Control(int id) const { return m_controls.value(id); }

private:
    QMap<int, QWidget *> m_controls;
};
