// The combined search window "搜索": the registered pages in a flat tree, the
// selected page above one results grid that its owner fills screen by screen
// over the bus, and the actions on the rows the owners put there (select the
// patient, text messages, export of the patients, export to Excel). It is
// only hidden when closed; the pages stay their owners' objects.
#pragma once

#include "bus.h"
#include "gridmgr.h"
#include "searchentry.h"

#include <QDialog>
#include <QList>

class CGridCtrl;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct NM_GRIDVIEW;

class CDlg_Find : public QDialog {
    Q_OBJECT

public:
    static constexpr int kScreenRows = 100;

    // The tree is built from entries once; pages registered later never show.
    CDlg_Find(PFN_BUS_SEND busSend, const QList<SearchEntry> &entries, QWidget *parent = nullptr);
    ~CDlg_Find() override;

    CGridCtrl *Grid() const { return m_grid; }
    int PageNumber() const { return m_pageNumber; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void BuildControls();
    void BuildTree();
    QPushButton *AddButton(QHBoxLayout *row, const QString &text, const char *name, int width);

    void LeaveEntry(QTreeWidgetItem *previous);
    void EnterEntry(QTreeWidgetItem *current);
    SearchEntry *EntryOf(QTreeWidgetItem *item);
    QWidget *ShownPage();
    void TellShown();

    void Search();
    void NextScreen();
    void PreviousScreen();
    void Run();
    void ToggleTree();
    void TickAll(bool ticked);
    void SendMessages();
    void ExportPatients();
    void ExportExcel();
    void OnGridNotice(const NM_GRIDVIEW &nm);

    PFN_BUS_SEND m_busSend;
    QList<SearchEntry> m_entries;
    CGridMgr m_gridMgr;
    QTreeWidget *m_tree = nullptr;
    QGroupBox *m_pageArea = nullptr;
    QPushButton *m_treeButton = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QLabel *m_screenLabel = nullptr;
    QCheckBox *m_selectAll = nullptr;
    CGridCtrl *m_grid = nullptr;
    int m_pageNumber = 0;
    bool m_treeShown = true;
};
