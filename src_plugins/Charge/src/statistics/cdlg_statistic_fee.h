// "收费统计": receipt sums per doctor, nurse or cashier over a range of days,
// by branch with "小计" at the head office, and "合计" over the staff rows.
#pragma once

#include "chargestatwindow.h"

#include <QStringList>

class CDlg_Statistic_Fee : public CChargeStatWindow
{
    Q_OBJECT

public:
    explicit CDlg_Statistic_Fee(CChargeModule &module);
    int DoModal();
    void Run();

private:
    struct FeeColumn {
        QString header;
        QString name;   // the receipt column summed into it, "" for none
        int width;
    };
    void BuildColumns();
    void AppendFigureRow(const QString &first, const QString &second, const std::vector<double> &figures,
                         const QColor &background, intptr_t kind);
    int FirstFigureColumn() const { return m_headOffice ? 2 : 1; }

    bool m_headOffice = false;
    QList<FeeColumn> m_columns;   // the figure columns, in grid order
};
