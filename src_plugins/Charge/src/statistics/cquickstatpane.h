// "【收费快捷统计】": a small pane on the host's menu bar that shows the
// logged-in user his own takings of one day as doctor, assistant doctor,
// nurse and cashier, whichever of these he is, counted on "统计". One pane
// per run, made at the first login and handed to the host at every login.
#pragma once

#include "bus.h"
#include "chargecashierqueries.h"

#include <QWidget>

class CChargeModule;
class QDateEdit;
class QPushButton;

class CQuickStatPane : public QWidget
{
    Q_OBJECT

public:
    CQuickStatPane(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    // At a login outside stand-alone mode: the pane (made at the first one)
    // into the host's menu bar.
    static void AddToMenuBar(CChargeModule &module);
    // The run's pane, nullptr before the first login or after the host freed it.
    static CQuickStatPane *Instance();
    // At the module's end: the pane goes while its code is still loaded and
    // the application still runs; the host's bar gives it back at its exit.
    static void DeleteOfRun();

    // "统计": the user's figures of the picked day.
    void Count();
    // The texts the pane paints, in order: title, then per role its label
    // and its amount, or "暂无统计数据"; also the pane's property "shownTexts".
    QStringList ShownTexts() const;
    QDateEdit *DatePicker() const { return m_date; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Role {
        int32_t bit;
        const char *label;
        double ChargeCashierQueries::OwnDay::*amount;
    };
    static const Role kRoles[4];

    PFN_BUS_SEND m_busSend;
    QDateEdit *m_date = nullptr;
    QPushButton *m_count = nullptr;
    int32_t m_sortBits = 0;
    ChargeCashierQueries::OwnDay m_own;
};
