// The member-card window in the host's tab area ("会员管理"): the cards used
// lately, the current patient's cards added as the patient changes, kept
// current by the card records of every workstation, and the buttons that
// start each card task.
#pragma once

#include "bus.h"
#include "carddata.h"

#include <QWidget>

#include <memory>

class CGridCtrl;
class CGridMgr;
class CPlanCache;
class QLabel;
class QLineEdit;

class CView1 : public QWidget {
    Q_OBJECT

public:
    // The host's way: the module's bus and caches.
    Q_INVOKABLE explicit CView1(QWidget *parent = nullptr);
    CView1(PFN_BUS_SEND busSend, CPlanCache &cache, QWidget *parent = nullptr);
    ~CView1() override;

    void LoadRecent();
    void ShowPatientCards();       // the current patient changed
    void OnNetRecord(const NET_RECORD &record, bool echo);
    void OnSelectRow(int row);
    void OnOperation(int opType);  // the card operation dialog for the selected card
    void OnOpenCard();
    void OnEditCard();
    void OnDelete();
    void OnShowDiscounts();    // "查看卡折扣" for the focused row
    void OnAdvancedSearch();   // "高级查找"
    void OnPlans();            // "会员设置": the plan editor
    void OnOperationLog(const QString &cardId);   // "查看操作记录"; empty: every card
    void OnBatchOpen();        // "批量开卡"

    CGridCtrl *Grid() const { return m_grid; }
    // The row showing the card; -1 when none.
    int FindRow(const QString &cardId) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Writes the card into the row; a row below 1 is appended. Its number.
    int FillRow(int row, CTessimorbaseRecord &card);
    void ShowList(std::vector<CardRow> cards);
    QString SelectedCard() const;
    void RefreshCard(const QString &cardId, bool appendWhenMissing, bool appendAlways);

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
    std::unique_ptr<CGridMgr> m_mgr;
    CGridCtrl *m_grid = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_days = nullptr;
};
