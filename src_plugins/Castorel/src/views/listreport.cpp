/*
 * Shows a list report as a table that fills in parts. StartList clears the grid and starts m_fill,
 * which gets its reader from ReadList, asks for grid rows, hands each row to WriteListRow and
 * reports progress to the count label. A report sets its columns before it starts the list. Worker
 * names are cached per view, and the page sizes are shared by the list reports.
 */
#include "listreport.h"

#include "gridctrl.h"
#include "workername.h"

#include <QLabel>

namespace {

CPagedFill<QStringList>::Sizes &ListSizes()
{
    static CPagedFill<QStringList>::Sizes sizes;
    return sizes;
}

// What a patient service answers for a patient id ("" for none).
template <int Message> QString AskListPatient(const QString &patientId)
{
    // Stays empty without a bus or an id. The UTF-8 bytes are kept in a local so that the pointer
    // stays valid during the call.
    QString text;
    const QByteArray id = patientId.toUtf8();
    if (CBaseView::ModuleBus() && !id.isEmpty())
        ::BusSend<Message>(CBaseView::ModuleBus(), id.constData(), &text);
    return text;
}

} // namespace

CListReport::CListReport(QWidget *parent)
    : CBaseView(parent),
      m_countLabel(new QLabel(this)),
      m_fill(Fill::Hooks{[this](bool countOnly, const QStringList *after, int limit) { return ReadList(countOnly, after, limit); },
                         [this](int rows) {
                             // New rows go at the end; the old row count is the index of the first
                             // one, which the fill needs to place its texts.
                             const int first = Grid()->GetRowCount();
                             Grid()->SetRowCount(first + rows);
                             return first;
                         },
                         [this](const QStringList &row, int gridRow) { WriteListRow(row, gridRow); },
                         [this](qint64 shown, qint64 count, bool more) {
                             Grid()->Refresh();
                             // Reads m_fill from within its own hook, which works only because the
                             // hook runs after construction.
                             m_countLabel->setText(Fill::CountText(shown, count, more, m_fill.Failed()));
                         }},
             ListSizes())
{
    m_countLabel->setObjectName(QStringLiteral("count"));
}

CListReport::~CListReport() = default;

QString CListReport::CountText() const
{
    return m_countLabel->text();
}

void CListReport::SetPageSizes(int firstPage, int page)
{
    ListSizes().firstPage = firstPage;
    ListSizes().page = page;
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

void CListReport::StartList()
{
    // The old rows must go first, since the fill appends after whatever rows the grid has.
    Grid()->DeleteNonFixedRows();
    Grid()->Refresh();
    m_countLabel->setText(QStringLiteral("查询中"));
    m_fill.Start();
}

// Kept packed: a year of a chain lists tens of thousands of rows, which a
// cell object per cell would make slow.
void CListReport::WritePackedRow(int gridRow, const QStringList &texts)
{
    Grid()->SetPackedRow(gridRow, texts, {}, nullptr);
}

QString CListReport::WorkerName(const QString &workerId)
{
    // An empty answer is cached too, so a worker without a name is not asked for again on each
    // row.
    auto found = m_workerNames.constFind(workerId);
    if (found == m_workerNames.cend())
        found = m_workerNames.insert(workerId, GetWorkerName(ModuleBus(), workerId));
    return *found;
}

CListReport::PatientTexts CListReport::Patient(const QString &patientId, const QString &known, const QString &name,
                                               const QString &number, const QString &mobile)
{
    // A non-empty known id means the list query found the patient, so its texts are used as they
    // are, even if empty; otherwise each text costs one bus request.
    if (!known.isEmpty())
        return {name, number, mobile};
    return {AskListPatient<PM_PATIENT_GET_NAME>(patientId), AskListPatient<PM_PATIENT_GET_NUMBER>(patientId),
            AskListPatient<PM_PATIENT_GET_MOBILE>(patientId)};
}

void CListReport::resizeEvent(QResizeEvent *event)
{
    CBaseView::resizeEvent(event);
    // Stands at the left edge of the chart radio, 250 pixels from the right, which is free because
    // SetListColumns hides that radio.
    m_countLabel->setGeometry(width() - 250, 38, 160, 20);
}
