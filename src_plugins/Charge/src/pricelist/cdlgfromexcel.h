// "从Excel导入收费标准": standards of the local branch from a worksheet, all
// into one category; or the stop flags of a sheet applied.
#pragma once

#include <QDialog>
#include <QMap>

class CChargeModule;

class CDlgFromExcel : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgFromExcel(CChargeModule &module, QWidget *parent = nullptr);

    // After the file was chosen: its path shown, its sheets listed.
    void OpenWorkbook(const QString &path);
    void OnImport();
    void OnApplyStopFlags();
    QWidget *Control(int id) const { return m_controls.value(id); }

private:
    void OnChooseFile();
    QString SheetName() const;   // "" with a message when none is chosen

    CChargeModule &m_module;
    QMap<int, QWidget *> m_controls;
};
