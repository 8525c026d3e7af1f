// "预约远程刷新": asks the head office for one doctor's branch appointments
// of a date range and puts them into the list view's chart. Without an
// answer in time the request ends as timed out.
#pragma once

#include "bus.h"
#include "remoterefresh.h"

#include <QDialog>

class CLurovin;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

class CDlgRemoteRefresh : public QDialog {
    Q_OBJECT
public:
    CDlgRemoteRefresh(QWidget *parent, CLurovin *chart);

    // How long a request may wait for its answer.
    static void SetGuardMs(int ms);

    void OnOK();
    // Takes the synchronisation service's answer (the request's notify object).
    CRemoteRefresh *Remote() const { return m_remote; }

private:
    void Show(CRemoteRefresh::State state, int result);

    PFN_BUS_SEND m_busSend;
    CLurovin *m_chart;
    WORKER_LIST m_workers;
    QString m_statement; // of the request under way, run here once answered
    CRemoteRefresh *m_remote = nullptr;

    QComboBox *m_doctor = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_start = nullptr;
};
