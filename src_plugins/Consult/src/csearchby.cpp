// See csearchby.h.
#include "csearchby.h"

#include "consultrecord.h"
#include "consultstore.h"

#include "asktext.h"
#include "checkright.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "listgrid.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

namespace {

// Serves both as the limit of the query and as the measure of a full page in Run.
constexpr int kConsultPageRows = 100;
constexpr int kRightSeePhone = 201;
// Must differ from each value of CConsultRecord::Result (0 to 2), since it shares the list's data
// with them.
constexpr int kAnyOutcome = 99;

// Run writes its cells by number in this order, so a column moved here must be moved there as
// well.
const ListGridColumn kConsultSearchColumns[] = {
    {"", 30},       {"日期", 70},      {"患者", 70},      {"主诊医师", 70},
    {"咨询师", 70}, {"咨询结果", 100}, {"流失原因", 120}, {"患者手机", 90},
};

// The entry "全部" carries no data, so it gives an empty id just as no choice does; the search reads
// that as any worker.
QString ChosenConsultWorker(const QComboBox *box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

} // namespace

CSearchBy::CSearchBy(PFN_BUS_SEND busSend, QWidget *parent)
    : CSearchWindowPage(parent)
    , m_busSend(busSend)
    , m_from(new QDateEdit(this))
    , m_to(new QDateEdit(this))
    , m_doctor(new QComboBox(this))
    , m_consulter(new QComboBox(this))
    , m_outcome(new QComboBox(this))
{
    setWindowFlags(Qt::Widget);
    // Made with the module, before the other modules answer: the clock is the machine's.
    const QDate today = QDate::currentDate();
    // The range starts as this month up to today. A machine clock without a valid date falls back
    // to 1 January 2000 at both ends.
    m_to->setDate(today.isValid() ? today : QDate(2000, 1, 1));
    m_from->setDate(today.isValid() ? QDate(today.year(), today.month(), 1) : QDate(2000, 1, 1));
    auto *grid = new QGridLayout(this);
    const struct {
        const char *label;
        QWidget *field;
        const char *name;
    } fields[] = {
        {"从", m_from, "from"},         {"到", m_to, "to"},
        {"主诊医师", m_doctor, "doctor"}, {"咨询师", m_consulter, "consulter"},
        {"咨询结果", m_outcome, "outcome"},
    };
    // Two fields to a row, each a label and its input: the third one, at = 2, lands in row 1,
    // columns 0 and 1.
    int at = 0;
    for (const auto &f : fields) {
        f.field->setObjectName(QLatin1String(f.name));
        grid->addWidget(new QLabel(QString::fromUtf8(f.label), this), at / 2, (at % 2) * 2);
        grid->addWidget(f.field, at / 2, (at % 2) * 2 + 1);
        ++at;
    }
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
}

// Emptied first because the list is filled anew on each showing; the choice goes back to "全部".
void CSearchBy::FillWorkers(QComboBox *box, int mask)
{
    box->clear();
    box->addItem(QStringLiteral("全部"));
    WORKER_LIST workers;
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, mask, &workers);
    for (const WORKER_ITEM &worker : workers)
        box->addItem(worker.name, worker.id);
    box->setCurrentIndex(0);
}

// The texts are for display only; the value behind each entry is what Run passes on. The choices
// made before are reset.
void CSearchBy::FillLists()
{
    m_outcome->clear();
    const struct {
        const char *text;
        int value;
    } outcomes[] = {{"全部", kAnyOutcome},
                    {"已治疗", CConsultRecord::kTreated},
                    {"关注中", CConsultRecord::kNeedsAttention},
                    {"流失", CConsultRecord::kLost}};
    for (const auto &o : outcomes)
        m_outcome->addItem(QString::fromUtf8(o.text), o.value);
    m_outcome->setCurrentIndex(0);
    FillWorkers(m_doctor, WORKER_SORT_DOCTOR);
    FillWorkers(m_consulter, WORKER_SORT_COUNSELLOR);
}

// Prepares the window's grid, turns the inputs into a filter, and writes one page of hits with a
// closing count. Without a grid or valid dates it returns with the page number unchanged.
void CSearchBy::Run(int32_t &pageNumber)
{
    CGridCtrl *grid = nullptr;
    BusSend<PM_SEARCH_GET_GRID>(m_busSend, 0, &grid);
    if (!grid || !m_from->date().isValid() || !m_to->date().isValid())
        return;
    grid->DeleteAllItems();
    ListGrid::SetHeader(grid, kConsultSearchColumns);
    grid->SetEditable(false);
    grid->SetListMode(true);
    ConsultStore::SearchFilter filter;
    // Must match the stored form of the date column, because the query compares text.
    filter.from = m_from->date().toString(QStringLiteral("yyyyMMdd"));
    filter.to = m_to->date().toString(QStringLiteral("yyyyMMdd"));
    filter.doctor = ChosenConsultWorker(m_doctor);
    filter.consulter = ChosenConsultWorker(m_consulter);
    filter.result = m_outcome->currentIndex() < 0 ? kAnyOutcome : m_outcome->currentData().toInt();
    filter.anyResult = filter.result == kAnyOutcome;
    const ConsultStore::Consults hits = ConsultStore::Search(m_busSend, filter, pageNumber * kConsultPageRows, kConsultPageRows);
    const int rows = int(hits.size());
    // One row more for the header and one for the count: 37 hits make 39 rows, the header in row
    // 0, the hits in 1 to 37, the count in 38.
    grid->SetRowCount(rows + 2);
    // Done only after the search, which computes its offset from the number: page 3 with 40 hits
    // was read from row 300 and then goes back as 2. A page of exactly 100 leaves the number as it
    // is.
    if (rows < kConsultPageRows)
        --pageNumber;
    // Asked once for the page, not for each row.
    const bool seePhone = CheckRight(m_busSend, kRightSeePhone, false);
    for (int i = 1; i <= rows; ++i) {
        CConsultRecord &hit = *hits[i - 1];
        grid->SetRowHeight(i, 22);
        grid->SetCellType<CGridCellCheck>(i, 0);
        // The patient's id stays with the row in this memo; the visible cells hold only names and
        // texts.
        grid->SetItemMemo(i, 0, hit.GetPatient());
        grid->SetItemText(i, 1, hit.GetDate());
        grid->SetItemText(i, 2, AskText<PM_PATIENT_GET_NAME>(m_busSend, hit.GetPatient()));
        grid->SetItemText(i, 3, GetWorkerName(m_busSend, hit.GetDoctor()));
        grid->SetItemText(i, 4, GetWorkerName(m_busSend, hit.GetConsulter()));
        grid->SetItemText(i, 5, hit.GetResultText());
        grid->SetItemText(i, 6, hit.GetReson());
        grid->SetItemText(i, 7, seePhone ? AskText<PM_PATIENT_GET_MOBILE>(m_busSend, hit.GetPatient()) : QStringLiteral("******"));
    }
    // Counts the rows of this page, not all matches of the filter.
    grid->SetItemText(rows + 1, 1, QStringLiteral("合 计"));
    grid->SetItemText(rows + 1, 2, QString::number(rows));
    grid->Refresh();
}
