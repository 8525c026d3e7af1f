// The view "数据同步": on the left the transfer queue rows not yet
// transferred and the queue's upkeep; on the right the batch exchanges with
// the other side of the chain, table type by table type.
//
// Per grid row: column 0 shows appId and keeps the row id as cell name,
// column 1 the event code in hexadecimal with the decimal code as cell name,
// column 5 the mode name with bDirect as item data, column 6 the server's
// words for the row's last failed carry; under the grid, how many rows failed.
#pragma once

#include "bus.h"
#include "gridmgr.h"

#include <QWidget>

class CGridCtrl;
class CSyncBatch;
class CSyncTypeTree;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

class CFormQuery : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGridId = 2000;

    // The host builds it through this constructor, on the module's bus.
    Q_INVOKABLE explicit CFormQuery(QWidget *parent = nullptr);
    CFormQuery(PFN_BUS_SEND busSend, QWidget *parent);
    ~CFormQuery() override;

    static void SetModuleBus(PFN_BUS_SEND busSend);

    void OnQuery();
    void OnRetry();
    void OnDelete();
    void OnBatchDelete();
    void OnRetryAll();
    void OnTasksFromLog();
    void OnTasksFromRecords();
    void OnStart();

    CGridCtrl *Grid() const { return m_grid; }
    CSyncTypeTree *Tree() const { return m_tree; }
    QLineEdit *TokenEdit() const { return m_token; }
    QLabel *Status() const { return m_status; }
    QLabel *Failures() const { return m_failures; }

private:
    QWidget *BuildQueueSide();
    QWidget *BuildBatchSide();
    void SetUpGrid();
    void FillTree();
    void OnTabChanging(int index);
    void OnGroupingChanged(int index);
    void OnBatchFinished();
    bool IsHeadOffice() const;
    int FocusedRow(bool tell) const;

    PFN_BUS_SEND m_busSend;
    bool m_headOffice = false;
    CGridCtrl *m_grid = nullptr;
    CGridMgr m_mgr;
    QLineEdit *m_token = nullptr;
    QTabBar *m_tabs = nullptr;
    QLabel *m_typeLabel = nullptr;
    QComboBox *m_grouping = nullptr;
    CSyncTypeTree *m_tree = nullptr;
    QPushButton *m_start = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_failures = nullptr;
    CSyncBatch *m_batch = nullptr;
    int m_currentTab = 0;
    int m_currentGrouping = 0;
};
