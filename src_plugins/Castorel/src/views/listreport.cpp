#include "listreport.h"

#include "gridctrl.h"
#include "workername.h"

namespace {

// What a patient service answers for a patient id ("" for none).
template <int Message> QString AskListPatient(const QString &patientId)
{
    QString text;
    const QByteArray id = patientId.toUtf8();
    if (CBaseView::ModuleBus() && !id.isEmpty())
        ::BusSend<Message>(CBaseView::ModuleBus(), id.constData(), &text);
    return text;
}

} // namespace

CListReport::CListReport(QWidget *parent)
    : CBaseView(parent)
{
}

void CListReport::SetListColumns(const QList<QPair<const char *, int>> &columns)
{
    HideChartChoice();
    CGridCtrl *grid = Grid();
    grid->SetColumnCount(int(columns.size()));
    grid->SetFixedRowCount(1);
    for (int col = 0; col < columns.size(); ++col) {
        grid->SetItemText(0, col, QString::fromUtf8(columns[col].first));
        grid->SetColumnWidth(col, columns[col].second);
        grid->SetItemFormat(0, col, kHeaderCellFormat);
    }
}

void CListReport::AppendRows(const QList<QStringList> &rows)
{
    CGridCtrl *grid = Grid();
    const int first = grid->GetRowCount();
    grid->SetRowCount(first + int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        grid->SetPackedRow(first + i, rows[i], {}, nullptr);
}

QString CListReport::WorkerName(const QString &workerId)
{
    auto found = m_workerNames.constFind(workerId);
    if (found == m_workerNames.cend())
        found = m_workerNames.insert(workerId, GetWorkerName(ModuleBus(), workerId));
    return *found;
}

QString CListReport::PatientName(const QString &patientId)
{
    return AskListPatient<PM_PATIENT_GET_NAME>(patientId);
}

QString CListReport::PatientNumber(const QString &patientId)
{
    return AskListPatient<PM_PATIENT_GET_NUMBER>(patientId);
}

QString CListReport::PatientMobile(const QString &patientId)
{
    return AskListPatient<PM_PATIENT_GET_MOBILE>(patientId);
}
