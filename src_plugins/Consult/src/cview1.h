// The view "导医咨询": the current patient's consultations above, one of them
// in the edit area below. Follows the current patient, saves and deletes
// through ConsultStore, and takes the other workstations' changes as
// workstation records (OnNetRecord). In a chain it also lists other
// branches' rows (grey, not ours to change) and asks the head office for them.
//
// Per row: column 0's cell name the consultation id, column 2's item data 1
// for a row of another branch.
#pragma once

#include "consultrecord.h"

#include "bus.h"
#include "gridmgr.h"

#include <QWidget>

#include <vector>

class CGridCtrl;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class CRemoteRefresh;
class QVBoxLayout;
struct NM_GRIDVIEW;

class CView1 : public QWidget {
    Q_OBJECT
public:
    // The host builds it through this constructor, on the module's bus.
    Q_INVOKABLE explicit CView1(QWidget *parent = nullptr);
    CView1(PFN_BUS_SEND busSend, QWidget *parent);
    ~CView1() override;

    static void SetModuleBus(PFN_BUS_SEND busSend);
    // The statistics dialog behind "统 计"; none until it is set.
    using Opener = void (*)(PFN_BUS_SEND busSend, QWidget *parent);
    static void SetStatisticsOpener(Opener opener);

    void Reload();
    void OnNew();
    bool OnSave();
    void OnDelete();
    void OnStatistics();
    void OnShowOuter(bool on);
    void OnRemoteRefresh();
    void OnNetRecord(const NET_RECORD &record);
    // True when nothing waits to be saved, or the user chose.
    bool ConfirmPending();

    CGridCtrl *Grid() const { return m_grid; }
    QPushButton *SaveButton() const { return m_save; }
    QComboBox *Doctors() const { return m_doctor; }
    QComboBox *Consulters() const { return m_consulter; }
    QPlainTextEdit *Question() const { return m_question; }
    QPlainTextEdit *Answer() const { return m_answer; }
    QRadioButton *AttentionRadio() const { return m_attention; }
    QComboBox *Intervals() const { return m_interval; }
    QDateEdit *NextDate() const { return m_nextDate; }
    QLabel *Status() const { return m_status; }
    const std::vector<QCheckBox *> &AimBoxes() const { return m_aims; }
    CConsultRecord &EditRecord() { return m_record; }
    CRemoteRefresh *RemoteRefresh() const { return m_remote; }

private:
    void Build();
    QWidget *BuildButtons();
    QWidget *BuildEditArea();
    QWidget *BuildResultBox();
    QWidget *BuildRemoteBar(bool headOffice);
    void BuildGrid();
    void BuildAimBoxes(QVBoxLayout *into);
    void FillWorkers(QComboBox *box, int mask);
    void FillRow(CConsultRecord &consult, int row);
    bool OpenConsult(const QString &id);
    void ShowConsult(CConsultRecord &consult);
    void EnableEditing(bool on);
    void UpdateNextVisit();
    void MarkModified();
    void CollectForm();
    void OnGridNotice(const NM_GRIDVIEW &nm);
    void OnInterval(int index);
    int RowOfConsult(const QString &id) const;
    QString CurrentPatientId() const;

    PFN_BUS_SEND m_busSend;
    CConsultRecord m_record;
    bool m_isNew = false;
    bool m_showOuter = false;
    bool m_chainMode = false;
    bool m_filling = false;
    CGridCtrl *m_grid = nullptr;
    CGridMgr m_mgr;
    QPushButton *m_save = nullptr;
    QLineEdit *m_patient = nullptr;
    QComboBox *m_doctor = nullptr;
    QComboBox *m_consulter = nullptr;
    QDateEdit *m_date = nullptr;
    QPlainTextEdit *m_question = nullptr;
    QPlainTextEdit *m_answer = nullptr;
    QPlainTextEdit *m_reason = nullptr;
    QRadioButton *m_treated = nullptr;
    QRadioButton *m_attention = nullptr;
    QRadioButton *m_lost = nullptr;
    QComboBox *m_interval = nullptr;
    QDateEdit *m_nextDate = nullptr;
    QCheckBox *m_showOuterBox = nullptr;
    QPushButton *m_remoteButton = nullptr;
    QLabel *m_status = nullptr;
    CRemoteRefresh *m_remote = nullptr;
    std::vector<QCheckBox *> m_aims;
};
