// What the lab statistics views share: the white page of filters in the rows
// and order the form was drawn in, the title 2025 that names the last query,
// the result grid 1194 below it, and the filter lists filled once when first
// shown.
#pragma once

#include "bus.h"

#include <QMap>
#include <QRect>
#include <QWidget>

#include <functional>
#include <span>

class CGridCtrl;
class CGridMgr;
class QComboBox;

class CLabStatForm : public QWidget
{
    Q_OBJECT
public:
    ~CLabStatForm() override;

    // Once, when the view first shows.
    virtual void OnInitialUpdate() = 0;

    QWidget *Control(int id) const { return m_controls.value(id); }
    CGridCtrl *Grid() const { return m_grid; }
    // The row after the last data row.
    int TotalRow() const;

    // A control as the form was drawn: its row and order come from the place,
    // and a list, date or button is at least as wide.
    struct Place {
        int id;                // 0: a label nobody needs again
        const char *caption;   // a label's or button's text
        QRect rect;
    };

protected:
    CLabStatForm(const char *title, const char *objectName, QWidget *parent);

    void AddLabels(std::span<const Place> places);
    void AddLists(std::span<const Place> places);
    void AddDates(std::span<const Place> places);   // today's date
    void AddButton(const Place &place, const std::function<void()> &action);
    // The list grid with fixed header row (and fixed columns), its rows only the header.
    void CreateGrid(int columns, int fixedColumns);
    QComboBox *Combo(int id) const;
    // The title of the last query in 2025.
    void SetTitle(const QString &title);

    void showEvent(QShowEvent *event) override;

    PFN_BUS_SEND m_busSend;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_mgr = nullptr;

private:
    void Arrange();

    QMap<int, QWidget *> m_controls;
    bool m_initialised = false;
};
