// "薪资项设置": the salary items in two lists, additions and deductions, each
// with add, rename and delete. The entries carry the cached records
// themselves, so the cache and the lists change together.
#pragma once

#include "bus.h"
#include "tablerecord.h"

#include <QDialog>
#include <functional>

class CSaveWait;
class QListWidget;
class QPushButton;

class CConfigSalary : public QDialog {
    Q_OBJECT
public:
    CConfigSalary(PFN_BUS_SEND busSend, QWidget *parent);

    // Stands in for the name dialog (tests): gets the preset name, gives the
    // new one or nothing when cancelled.
    using NameAsker = std::function<bool(QString &name)>;
    static void SetNameAsker(NameAsker asker);

    void OnAdd(bool addition);
    void OnRename(bool addition);
    void OnDelete(bool addition);

    QListWidget *List(bool addition) const { return addition ? m_additions : m_deductions; }

private:
    QWidget *BuildSide(bool addition);
    void FillLists();
    bool AskName(QString &name);
    bool TellUnwritten(const CSaveWait &wait, CTableRecord::WriteResult result);

    PFN_BUS_SEND m_busSend;
    QListWidget *m_additions = nullptr;
    QListWidget *m_deductions = nullptr;
};
