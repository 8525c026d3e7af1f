// "财务报告": one page of a day's or a range's money and visits, for every
// staff member or one of a kind, at the head office for one branch or all:
// visits, takings and their split by way of payment, takings from first
// visits, repaid and new debt, the charged items with their shares and,
// under strict charging, the repaid items. The layout is built once; each
// report clears its values and item rows and fills them again.
#pragma once

#include "bus.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

class CChargeModule;
class CGridCtrl;
class CGridMgr;
class QComboBox;
class QDateEdit;
class QListWidget;
class QRadioButton;
namespace FinancialReportQueries {
struct ItemRow;
}

class CFormCastorel : public QWidget {
    Q_OBJECT

public:
    Q_INVOKABLE explicit CFormCastorel(QWidget *parent = nullptr);
    ~CFormCastorel() override;

    void OnMakeReport();
    void OnPickStaff();
    bool OnExportExcel();
    void FillStaffList();

    CGridCtrl *Grid() const { return m_grid; }
    QWidget *Control(int id) const { return m_controls.value(id); }
    int MethodRows() const { return int(m_methodColumns.size()); }

private:
    void BuildControls();
    void BuildReportLayout();
    void ClearReport();
    int FindMarker(const char *memo) const;
    void DeleteRowsBetween(const char *start, const char *end);
    void FillItems(const QList<FinancialReportQueries::ItemRow> &items, const char *startMemo, const char *endMemo,
                   bool repaid);
    void Span(int row, int col, int extraRows, int extraCols, const QString &text = QString(),
              const QColor &colour = QColor());
    int ValueCol() const { return 5; }
    int ShareCol() const { return m_strict ? 6 : 5; }

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
    QHash<int, QWidget *> m_controls;
    WORKER_LIST m_staff;
    QStringList m_methodColumns;   // the enabled payment methods' receipt columns
    QStringList m_methodNames;
    bool m_strict = false;
    bool m_headOffice = false;
};
