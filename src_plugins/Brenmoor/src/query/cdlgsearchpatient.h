// The patient query "患者查询", opened modally from the quick-search bar: by a
// part of the name, a part of phone or mobile and the whole record number.
// At a chain branch the head office's matches can be fetched first, and a
// chosen patient's member cards are refreshed from there.
#pragma once

#include <QDialog>

#include <memory>

class CGridCtrl;
class CGridMgr;
class QLabel;
class QLineEdit;
class QPushButton;
class CRemoteRefresh;

class CDlgSearchPatient : public QDialog {
    Q_OBJECT

public:
    static constexpr int kRemoteLimit = 500;
    static constexpr int kRemoteWaitMs = 30000;

    explicit CDlgSearchPatient(QWidget *parent = nullptr);
    ~CDlgSearchPatient() override;

    void Search();
    void RemoteSearch();

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *phoneEdit() const { return m_phone; }
    QLineEdit *numberEdit() const { return m_number; }
    QPushButton *remoteButton() const { return m_remote; }
    QLabel *status() const { return m_status; }
    CGridCtrl *grid() const { return m_grid; }
    CRemoteRefresh *remoteRefresh() const { return m_refresh; }

public slots:
    // The answer of the head office, as it reaches the shared refresh.
    void syncRefreshDone(QString key, int result);

private:
    // Empty, after "请填写查询条件！", when nothing is typed.
    QString Statement();
    void OnSelected(int row);
    bool Remote() const { return m_chainMode && !m_headOffice; }
    // The head office answered, or no answer came in time.
    void OnRemoteAnswer(bool timedOut);

    bool m_chainMode = false;
    bool m_headOffice = false;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QLineEdit *m_number;
    QPushButton *m_remote;
    QLabel *m_status;
    CRemoteRefresh *m_refresh;
    std::unique_ptr<CGridMgr> m_gridMgr;
    CGridCtrl *m_grid;
};
