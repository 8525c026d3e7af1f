// "收款员统计": per cashier and day what he took in by way of payment, from
// patients' receipts and, when "统计会员卡实收" is ticked, onto member cards
// (top-ups less refunds) and both together; "小计" per cashier, "总合计" last.
// Every figure column is named by its key, the field it shows.
#pragma once

#include "chargestatwindow.h"

#include <QStringList>

namespace ChargeCashierQueries {
struct CashierDay;
}

class CDlgReceiver : public CChargeStatWindow
{
    Q_OBJECT

public:
    explicit CDlgReceiver(CChargeModule &module);

    void BuildCashierHeader();
    void OnQuery();
    void OnShowCardChanged(bool on);

    // Item data of cell (row, 0) on a cashier's subtotal row.
    static constexpr intptr_t kSubtotalRow = 3;

private:
    bool ShowCard() const;
    void AddGroup(const QString &caption, const QList<std::pair<QString, QString>> &columns, int width, int methodWidth);
    int AppendDataRow(int before, const QString &receiver, const QString &date);
    int AppendSubtotalRow();
    bool IsSubtotal(int row) const;
    int CardRowFor(const ChargeCashierQueries::CashierDay &day);
    void CombineGroups();
    void WriteSubtotalsAndTotal();
    void FormatFigures();
    double Number(int row, int col) const;

    QStringList m_keys;   // by column; "" for the first two
};
