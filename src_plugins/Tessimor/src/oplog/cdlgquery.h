// "查看操作记录": the card operations a filter selects with signed amounts,
// their sum, and for one card its stored figures beside the sum, which can be
// written over them; consumptions whose receipt is gone are marked and can be
// deleted. For one card at a branch of a chain the card and its rows are
// fetched again from the head office first.
#pragma once

#include "bus.h"
#include "cardlog.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class CCardOnlineRefresh;
class CGridCtrl;
class CGridMgr;
class CPlanCache;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgQuery : public QDialog {
    Q_OBJECT

public:
    // cardId empty: every card.
    CDlgQuery(PFN_BUS_SEND busSend, CPlanCache &cache, const QString &cardId, QWidget *parent = nullptr);
    ~CDlgQuery() override;

    int Run();
    // Tests run the dialog without a modal loop.
    static std::function<int(CDlgQuery &)> &Runner();

    void Query();
    void OnUpdateCard();
    void OnDeleteAbnormal();
    void OnForceSync();
    void OnPrintVoucher();
    void ExportReport();
    void PrintReport();

    bool CardDataChanged() const { return m_cardDataChanged; }
    CGridCtrl *Grid() const { return m_grid; }
    CCardOnlineRefresh *Refresh() const { return m_refresh; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildControls();
    void BuildGrid();
    void Open();
    void DateModeChanged();
    void CleanCardNumber();
    void FillRow(int row, const CardLog::Row &op);
    void AddSumRow(int row, bool withSums);
    void AddCardRow(const QString &code);
    void MarkAbnormal(int lastOperationRow);
    bool IsOperationRow(int row) const;
    QString PatientText(const QString &patientId, bool number);
    QString WorkerText(const QString &workerId);

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
    QString m_cardId;
    bool m_cardDataChanged = false;
    bool m_headOffice = false;
    bool m_forced = false;
    std::unique_ptr<CGridMgr> m_mgr;
    CGridCtrl *m_grid = nullptr;
    CCardOnlineRefresh *m_refresh = nullptr;
    QRadioButton *m_byDate = nullptr;
    QRadioButton *m_anyDate = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_type = nullptr;
    QLineEdit *m_code = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_branchLabel = nullptr;
    QComboBox *m_branch = nullptr;
    QPushButton *m_update = nullptr;
    QPushButton *m_deleteAbnormal = nullptr;
    QPushButton *m_forceSync = nullptr;
    struct PayColumn {
        QString column;
        QString name;
        int payment = -1;   // its place in CardLog::Row::payments
    };
    std::vector<PayColumn> m_payColumns;
    int m_sectionColumn = 0;
    // The last query's whole-log sums of its card, as the user saw them.
    CardLogRules::Sums m_sums;
    QString m_shownCardId;
    // Names asked once per query: a long log names the same people again and again.
    QHash<QString, QString> m_names;
};
