// The base of the category statistics tabs: a row of filters over a grid on
// the white page. It offers the range of days (today at first), the
// statistic kind, the amount basis (hidden without strict charging, when
// amounts are always the amounts due) and the category family, reads them
// into one request with the shared date rule, and exports and prints the grid.
#pragma once

#include "bus.h"
#include "categorystatqueries.h"

#include <QHash>
#include <QWidget>

class CChargeModule;
class CGridCtrl;
class CGridMgr;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;

class CCategoryStatView : public QWidget {
    Q_OBJECT

public:
    ~CCategoryStatView() override;

    CGridCtrl *Grid() const { return m_grid; }
    QWidget *Control(int id) const { return m_controls.value(id); }
    bool ExportGrid();
    bool PrintGrid();

    // A figure cell read back as a number; empty is 0.
    static double CellNumber(const CGridCtrl *grid, int row, int col);

protected:
    CCategoryStatView(const QString &title, QWidget *parent);

    // Dates 1142 and 1148, kind 1107, family 2088 when asked, basis 2132.
    void AddCommonFilters(bool withFamily);
    QComboBox *AddCombo(int id, const QStringList &items, const QString &label = QString());
    QPushButton *AddButton(int id, const QString &text);
    QRadioButton *AddRadio(int id, const QString &text);
    void AddControl(int id, QWidget *widget, const QString &label = QString()) { AddLabelled(id, widget, label); }
    void EndFilterRow();
    // The export (1145) and print (1143) buttons.
    void AddOutputButtons(const QString &exportText);
    // False when a date is invalid; a user limited to today gets today.
    bool ReadRequest(CategoryStatQueries::Request &request) const;
    int Kind() const;
    bool Horizontal() const;   // 3049 checked, or no layout choice
    QString Format(double value) const;

    // Slots are the category or item columns (rows when vertical), lines
    // the staff rows (columns when vertical); m_horizontal is fixed per run.
    int AddSlot();
    int AddLine(const QString &caption);
    void DeleteLine(int line);
    // A line "合计" with the sums of lines firstLine on in every slot from 1.
    void AddTotalsLine(int firstLine);
    void SetAt(int line, int slot, const QString &text);
    QString TextAt(int line, int slot) const;
    QString NameAt(int line, int slot) const;
    double NumberAt(int line, int slot) const;
    void MergeAt(int line, int slot, int extraLines, int extraSlots);
    int SlotCount() const;
    int LineCount() const;
    int Row(int line, int slot) const { return m_horizontal ? line : slot; }
    int Col(int line, int slot) const { return m_horizontal ? slot : line; }

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
    bool m_horizontal = true;

private:
    void AddLabelled(int id, QWidget *widget, const QString &label);

    QHBoxLayout *m_filters = nullptr;
    QHash<int, QWidget *> m_controls;
};
