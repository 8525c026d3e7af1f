// "员工信息": the staff editor. A grid of the cached workers with filters and
// a quick search, the selected worker's form, and the staff-wide actions:
// new, save, delete, login and salary, text messages, batch department,
// replacement and, in a chain, the staff refresh from the head office. Every
// change made here updates this workstation's staff cache at once.
#pragma once

#include "bus.h"
#include "remoterefresh.h"
#include "workercache.h"
#include "workerrecord.h"

#include <QDialog>
#include <QList>
#include <QPair>

#include <deque>

class CEditDate;
class CGridCtrl;
class CGridMgr;
class CPindlow;
class Nettleby;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QTimer;

class CDlg_Worker : public QDialog {
    Q_OBJECT

public:
    CDlg_Worker(PFN_BUS_SEND busSend, CWorkerCache &cache, QWidget *parent = nullptr);
    ~CDlg_Worker() override;

    void FillGrid();
    // row -1: a new row at the end.
    void SetRow(const WORKER_CACHE_ITEM &item, int row);
    void ShowWorker();
    void ClearForm(bool enable);
    bool ConfirmDiscard();
    CTableRecord::WriteResult SaveWorker(QString &failure);   // failure: what a failed write tells
    void FillQuickSearch();

    void SelectRow(int row);
    void OnNew();
    bool OnSave();
    void OnDelete();
    void OnExit();
    void OnSendSms();
    void OnBatch();
    void OnReplace();
    void OnRefreshFromHead();
    void OnRemoteRefresh();
    void OnSearchPicked(int controlId, const QString &id);

    // How long a staff refresh waits for the head office (35 s).
    void SetSyncTimeout(int milliseconds) { m_remote->SetGuardMs(milliseconds); }
    // Takes the head office's answer to a staff refresh (the request's notify object).
    CRemoteRefresh *Remote() const { return m_remote; }

    CGridCtrl *Grid() const { return m_grid; }
    CWorkerRecord &Worker() { return m_worker; }
    bool IsModified() const;

public slots:
    void accept() override {}   // Enter never closes the editor

private:
    void BuildControls();
    void ShowRefresh(CRemoteRefresh::State state);
    void ReadLogins();
    void FillFilters();
    void FillBranches();
    void SetFormEnabled(bool enable);
    void CopyFormToWorker();
    void Modified();
    int RowOf(const QString &id) const;
    QString RowId(int row) const;
    QList<int> SelectedNameRows() const;
    QString Setting(const char *name) const;
    QList<DOMAIN_ITEM *> Domains() const;
    bool Served(int message);
    void AnnounceStaffChange();

    PFN_BUS_SEND m_busSend;
    CWorkerCache &m_cache;
    bool m_headOffice = false;
    CWorkerRecord m_worker;
    std::deque<QString> m_rowIds;   // grid rows point at these ids
    QList<QPair<QString, QString>> m_logins;   // UserID, LOGNAME
    QList<QPair<QString, QString>> m_roles;    // id_user, role name

    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
    CPindlow *m_search = nullptr;
    QComboBox *m_sortFilter = nullptr;     // 2027
    QComboBox *m_branchFilter = nullptr;   // 2020
    QCheckBox *m_showLeft = nullptr;       // 2019
    QComboBox *m_domainFilter = nullptr;   // 2003
    QPushButton *m_remoteRefresh = nullptr;   // 2125
    QPushButton *m_headRefresh = nullptr;     // 2007
    QPushButton *m_save = nullptr;            // 1181
    Nettleby *m_sorts = nullptr;              // 2001
    Nettleby *m_domains = nullptr;            // 1114
    QComboBox *m_branch = nullptr;            // 2018
    QComboBox *m_sex = nullptr;               // 1112
    CEditDate *m_birthday = nullptr;          // 1103
    CEditDate *m_dateCome = nullptr;          // 1043
    QRadioButton *m_active = nullptr;         // 1044
    QRadioButton *m_left = nullptr;           // 1045
    QRadioButton *m_fullTime = nullptr;       // 2004
    QRadioButton *m_partTime = nullptr;       // 2005
    QTextEdit *m_note = nullptr;              // 1110
    QList<QPair<QLineEdit *, QString>> m_edits;   // edit and its column
    CRemoteRefresh *m_remote = nullptr;   // a refresh nobody answers ends as a time-out
};
