// "详细信息": a card's plan with its special discounts and how often the card
// used each limited one. Read-only; shown from the charge dialog and from the
// member-card view.
#pragma once

#include "bus.h"

#include <QDialog>

#include <functional>
#include <memory>

class CGridCtrl;
class CGridMgr;
class CPlanCache;
class QLabel;

class CDlgDiscountInfo : public QDialog {
    Q_OBJECT

public:
    CDlgDiscountInfo(PFN_BUS_SEND busSend, CPlanCache &cache, const CARD_CONTEXT &context, QWidget *parent = nullptr);
    ~CDlgDiscountInfo() override;

    int Run();
    // Tests and the clinic day answer the modal run themselves.
    using Runner = std::function<int(CDlgDiscountInfo &)>;
    static void SetRunner(Runner runner);

    // The text beside the label of that id (2140 the card number, 2132 the plan, ...).
    QString LabelText(int id) const;
    CGridCtrl *Grid() const { return m_grid; }

private:
    void BuildControls();
    void ShowPlan();
    void AddItemRows();
    QString UsesText(const QString &itemId, int times, int span);

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
    const CARD_CONTEXT &m_context;
    std::unique_ptr<CGridMgr> m_mgr;
    CGridCtrl *m_grid = nullptr;
};
