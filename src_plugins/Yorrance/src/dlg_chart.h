// "年度统计": a registered kind compared over up to three ticked years, month
// by month or category by category, as lines or bars. The numbers come from
// the kind's owner; the window draws what it answers.
#pragma once

#include "annualkind.h"
#include "bus.h"
#include "graph.h"

#include <QDate>
#include <QDialog>
#include <QList>

class CChartArea;
class Nettleby;
class QCheckBox;
class QComboBox;

class CDlg_Chart : public QDialog {
    Q_OBJECT
public:
    CDlg_Chart(PFN_BUS_SEND busSend, const QList<AnnualKind> &kinds, const QDate &today, QWidget *parent = nullptr);

    // Asks the chosen kind's owner for the ticked years and draws the answer.
    void Redraw();

    // The value drawn for a group and the index of a ticked year; -1 for none.
    Q_INVOKABLE int Value(const QString &group, int yearIndex) const;

    QComboBox *KindList() const { return m_kindList; }
    Nettleby *YearTree() const { return m_yearTree; }
    QComboBox *TypeList() const { return m_typeList; }
    QCheckBox *ShowValues() const { return m_showValues; }
    const CGraph &Graph() const { return m_graph; }
    const STAT_MONTH_ROWS &Rows() const { return m_rows; }

private:
    void BuildControls();
    void FillYears(const QDate &today);
    void OnKindChosen(int index);
    // The ticked years, ascending, three at most (a fourth is refused with a message).
    QList<int> TickedYears();
    void DrawRows(const AnnualKind &kind, int yearCount);

    PFN_BUS_SEND m_busSend;
    QList<AnnualKind> m_kinds;
    int m_kind = -1;   // index in m_kinds, -1 until one is chosen
    CGraph m_graph;
    STAT_MONTH_ROWS m_rows;
    QComboBox *m_kindList = nullptr;
    Nettleby *m_yearTree = nullptr;
    QComboBox *m_typeList = nullptr;
    QCheckBox *m_showValues = nullptr;
    CChartArea *m_chartArea = nullptr;
};
