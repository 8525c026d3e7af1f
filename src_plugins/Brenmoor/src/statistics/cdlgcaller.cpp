/*
 * Lists the calls of the chosen days in the common statistics window, one row per record. Branch
 * and doctor boxes are hidden, so the dates alone select; CCallinRecord is bound to the recordset
 * once and read anew after each move.
 */
#include "cdlgcaller.h"

#include "callinrecord.h"
#include "patientbus.h"
#include "statisticsdata.h"

#include "gridctrl.h"
#include "hostnow.h"
#include "recordsetlease.h"

#include <QDateEdit>
#include <QPushButton>

namespace {

const StatisticColumn kCallerColumns[] = {{"序号", 40}, {"来电号码", 90}, {"来电时间", 130}, {"患者", 70},
                                          {"病历号", 70}, {"状态", 50},     {"通道", 50}};

} // namespace

CDlgCaller::CDlgCaller()
    : CStatisticFrame(QStringLiteral("来电显示查询"), QStringLiteral("从"), QString(), nullptr, QString(),
                      QStringLiteral("查 询"))
{
    const QDate today = HostNow(PatientBus()).date();
    fromDate()->setDate(today);
    toDate()->setDate(today);
    HideBranchBox();
    HideDoctorBox();
    exportButton()->setText(QStringLiteral("导出excel"));
    SetColumns(kCallerColumns);
    resize(740, 620);
}

void CDlgCaller::Run()
{
    QDate from;
    QDate to;
    QString nobody;
    // With the doctor box hidden QueryRange asks for no choice and hands back an empty id, which
    // is not used here.
    if (!QueryRange(&from, &to, &nobody))
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    // Cleared before the query, so a search that finds no call leaves an empty grid and not the
    // previous result.
    grid()->DeleteNonFixedRows();
    if (rs && StatisticsData::Calls(rs, from, to) > 0) {
        CCallinRecord call(rs);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // Row 0 is the header, so the row's index serves as the running number from 1.
            const int row = AddRow();
            const QStringList texts = {QString::number(row), call.GetPhone(),
                                       call.GetDate() + u' ' + call.GetCalltime(), call.GetName(),
                                       call.GetNumber(), call.GetState(), call.GetChannel()};
            for (int col = 0; col < texts.size(); ++col)
                grid()->SetItemText(row, col, texts[col]);
        }
    }
    grid()->Refresh();
}
