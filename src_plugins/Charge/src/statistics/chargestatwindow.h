// The base of the charge statistics windows: a window of its own over the
// main window, a read-only list grid below a row of filters, export through
// the grid ("导出完成！" only once the file is written) and print through it.
// Modeless ones are destroyed when closed; each command makes a new one.
#pragma once

#include "bus.h"

#include <QDate>
#include <QDialog>
#include <QHash>

class CChargeModule;
class CGridCtrl;
class CGridMgr;
class QDateEdit;
class QComboBox;
class QLabel;
class QHBoxLayout;
class QPushButton;

class CChargeStatWindow : public QDialog
{
    Q_OBJECT

public:
    ~CChargeStatWindow() override;

    // Shows a new window modeless, centred on the main window; the window
    // frees itself when closed.
    template <class Window>
    static Window *OpenModeless(CChargeModule &module)
    {
        auto *window = new Window(module);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->ShowCentred();
        return window;
    }

    CGridCtrl *Grid() const { return m_grid; }
    QWidget *Control(int id) const { return m_controls.value(id); }
    // The grid's export; the message when the file was written.
    bool ExportGrid();
    bool PrintGrid();

protected:
    CChargeStatWindow(CChargeModule &module, const QString &title);
    void ShowCentred();

    // Filter row parts, kept by their control ids.
    QDateEdit *AddDate(int id, const QString &label);
    // "从" (1185) and "到" (1186), both on today.
    void AddTodayRange();
    QPushButton *AddButton(int id, const QString &text);
    template <class Widget>
    Widget *AddControl(int id, Widget *widget, const QString &label = QString())
    {
        AddLabelled(id, widget, label);
        return widget;
    }
    void EndFilterRow();
    // A line of text between the filters and the grid, set by each run: a
    // long one is cut at the window's edge, it never widens the window.
    QLabel *AddNoteRow(int id);
    // A "收款员" chooser and its "选" button (pickId): "全部" then the active
    // cashiers, or only the user's own name, without the button, for a user
    // limited to himself.
    QComboBox *AddCashierChooser(int id, int pickId, bool ownOnly);
    // The chosen cashier's id, "" for "全部" or no choice.
    QString ChosenCashier(int id) const;
    // A fixed title row (row 0, over every column) above the header row,
    // both rows in the header format.
    void PutTitleRowAbove();
    // Dates of two pickers; false (and nothing to do) when one is invalid.
    bool ReadDates(int fromId, int toId, QDate &begin, QDate &end) const;

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;

private:
    void AddLabelled(int id, QWidget *widget, const QString &label);

    QHBoxLayout *m_filters = nullptr;
    QHash<int, QWidget *> m_controls;
    WORKER_LIST m_cashiers;
    WORKER_ITEM m_ownCashier;
};
