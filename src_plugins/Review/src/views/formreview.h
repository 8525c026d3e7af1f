// The revisit list "回访信息": by default the current patient's revisits,
// following the patient chosen anywhere; on request every revisit planned in
// a date range, open or done. Adds, edits and deletes revisits through the
// record dialog, opens the statistics and the tracking rules, and in a chain
// of branches lists other branches' rows too. Changes reach it as workstation
// records (OnNetRecord).
//
// Per row: column 0's cell name the revisit id, column 1's the patient id,
// column 4's item data 1 for a row of another branch, column 5's the state.
#pragma once

#include "reviewrecord.h"

#include "bus.h"
#include "gridmgr.h"

#include <QWidget>

class CGridCtrl;
class CListPatients;
class CRemoteRefresh;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
struct NM_GRIDVIEW;

class FormReview : public QWidget {
    Q_OBJECT
public:
    // The host builds it through this constructor, on the module's bus.
    Q_INVOKABLE explicit FormReview(QWidget *parent = nullptr);
    FormReview(PFN_BUS_SEND busSend, QWidget *parent);
    ~FormReview() override;

    static void SetModuleBus(PFN_BUS_SEND busSend);
    // The dialogs of the statistics and the rules, opened by their buttons;
    // none until they are built.
    using Opener = void (*)(PFN_BUS_SEND busSend, QWidget *parent);
    static void SetOpeners(Opener workload, Opener satisfaction, Opener rules);
    // The satisfaction statistics, also opened by the menu button "回访统计".
    static void OpenSatisfaction(PFN_BUS_SEND busSend, QWidget *parent);

    void LoadPatientRevisits();
    void OnQuery();
    void OnWorkload();
    void OnSatisfaction();
    void OnNew();
    void OnDelete();
    void OnRules();
    void OnShowOuter(bool on);
    void OnRemoteRefresh();
    void OnGridNotice(const NM_GRIDVIEW &nm);
    void OnNetRecord(const NET_RECORD &record);

    CGridCtrl *Grid() const { return m_grid; }
    QDateEdit *From() const { return m_from; }
    QDateEdit *To() const { return m_to; }
    QComboBox *Kind() const { return m_kind; }
    QCheckBox *ShowOuterBox() const { return m_showOuterBox; }

private:
    void Build();
    QWidget *BuildQueryBox();
    QWidget *BuildButtons();
    void BuildGrid();
    void ClearRows();
    // The patient's name from the list's patients when given, else asked of the patient module.
    void FillRow(CReviewRecord &revisit, int row, const CListPatients *patients = nullptr);
    void SelectRowPatient(int row);
    void EditRow(int row);
    int RowOfRevisit(const QString &id) const;
    QString CurrentPatientId() const;

    PFN_BUS_SEND m_busSend;
    CGridCtrl *m_grid = nullptr;
    CGridMgr m_mgr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_kind = nullptr;
    QCheckBox *m_showOuterBox = nullptr;
    QPushButton *m_remoteButton = nullptr;
    QLabel *m_status = nullptr;
    CRemoteRefresh *m_remote = nullptr;
    bool m_followPatient = true;
    bool m_showOuter = false;
    bool m_chainMode = false;
};
