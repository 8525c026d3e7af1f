/*
 * Shows a month's commission sheet with a row per doctor, whose figures come from queries and the
 * bus and whose remaining columns are worked out by formulas in the grid. The constructor lays out
 * a template whose row 3 holds the stored formulas. Settling saves those formulas while
 * m_editingFormulas is set, lays out the doctors' rows and a totals row, fills in the figures and
 * then calculates. m_formulas carries the formulas from the template to the rows, and m_laidOut
 * remembers for which doctors the rows were made.
 */
#include "ccashincenterform.h"

#include "cdlgsetfeestatisticoption.h"
#include "chargemodule.h"
#include "commissionformulas.h"
#include "commissionqueries.h"
#include "controltext.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "hostnow.h"
#include "recordsetlease.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Counts the heading column 0 too, so the lettered columns run from 1 to 11, A to K.
constexpr int kSheetColumns = 12;
constexpr int kSheetTitleRow = 1;
// Rows 0 to 2 hold the column letters, the title and the headings. The stored formulas are written
// for this row, so their keys end in 3.
constexpr int kSheetFirstDoctorRow = 3;
const char kSheetStartMemo[] = "Prize_StartRow";
const char kSheetEndMemo[] = "Prize_EndRow";
const QColor kSheetFormulaColour(0, 204, 255);
const QColor kSheetTotalsColour(192, 192, 192);
const char *const kSheetHeaders[] = {"姓名", "完成指标", "技工费", "材料成本", "材料消耗", "应发工资", "折旧", "余额", "提成(绩效)"};
// The formula columns with their keys.
const struct {
    // Column number of the key's letter: 5 is E, 7 is G, 8 is H and 9 is I. LayOutDoctorRows needs
    // the number to place the formula and the key to look it up.
    int col;
    const char *key;
} kSheetFormulaColumns[] = {{5, "E3"}, {7, "G3"}, {8, "H3"}, {9, "I3"}};

// Spreadsheet letters for a column counted from 1: 26 gives Z, 27 gives A followed by A, and 52
// gives AZ. The column must be at least 1.
QString SheetColumnLetter(int col) { return col <= 26 ? QString(QChar('A' + col - 1)) : SheetColumnLetter((col - 1) / 26) + QChar('A' + (col - 1) % 26); }

} // namespace

// Needs the charge module's instance to exist, as it is dereferenced at once. The grid is created
// before CreateSheet uses it, and LoadFormulas comes last because it addresses cells by the names
// CreateSheet has the manager assign.
CCashInCenterForm::CCashInCenterForm(QWidget *parent)
    : QWidget(parent)
    , m_module(*CChargeModule::Instance())
    , m_busSend(m_module.BusSend())
    , m_gridMgr(new CGridMgr)
{
    setWindowTitle(QStringLiteral("结算中心"));
    ApplyChargeViewLook(this);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("月份:"), this));
    // Holds a full date, but only its year and month are shown and used for the sheet's title and
    // the salary query.
    m_month = new QDateEdit(HostNow(m_busSend).date(), this);
    m_month->setObjectName(QStringLiteral("2000"));
    m_month->setDisplayFormat(QStringLiteral("yyyy年MM月"));
    row->addWidget(m_month);
    auto *settle = new QPushButton(QStringLiteral("结算"), this);
    settle->setObjectName(QStringLiteral("2004"));
    settle->setDefault(true);
    connect(settle, &QPushButton::clicked, this, &CCashInCenterForm::OnSettle);
    row->addWidget(settle);
    auto *exportButton = new QPushButton(QStringLiteral("导出到Excel"), this);
    exportButton->setObjectName(QStringLiteral("2005"));
    connect(exportButton, &QPushButton::clicked, this, &CCashInCenterForm::OnExportSheet);
    row->addWidget(exportButton);
    row->addStretch(1);
    layout->addLayout(row);
    m_grid = new CGridCtrl(5, kSheetColumns, 1, 1);
    m_grid->Create(QRect(), this, 2121);
    m_grid->setObjectName(QStringLiteral("2121"));
    layout->addWidget(m_grid, 1);
    connect(m_grid, &CGridCtrl::notify, this, &CCashInCenterForm::OnGridDblClk);
    CreateSheet();
    LoadFormulas();
}

// The manager belongs to this form and is deleted by hand; the grid is a child widget and goes
// with the form.
CCashInCenterForm::~CCashInCenterForm() { delete m_gridMgr; }

void CCashInCenterForm::CreateSheet()
{
    // Grid and manager are told of each other before anything else, since the rest of the set-up
    // goes through both.
    m_grid->SetGridMgr(m_gridMgr);
    m_gridMgr->SetGridCtrl(m_grid);
    m_gridMgr->SetGridStyle(1);
    m_grid->SetDefCellHeight(21);
    m_grid->SetBkColor(Qt::white);
    for (int col = 1; col < kSheetColumns; ++col) {
        m_grid->SetItemText(0, col, SheetColumnLetter(col));
        m_grid->SetItemFormat(0, col, ListGrid::kHeaderFormat);
        m_grid->SetColumnWidth(col, 65);
    }
    // Comes after the loop, which gave columns 1 to 11 the common width of 65; these columns get
    // their own.
    for (const auto &[col, width] : {std::pair {0, 30}, {2, 75}, {3, 80}, {5, 75}, {9, 85}})
        m_grid->SetColumnWidth(col, width);
    m_grid->SetItemText(kSheetTitleRow, 1, QStringLiteral("提成测算表"));
    m_grid->SetCellCombine(kSheetTitleRow, 1, 0, 8);
    m_grid->SetRowHeight(kSheetTitleRow, 30);
    m_grid->SetCellFont(kSheetTitleRow, 1, 15, true, QString());
    m_grid->SetItemFormat(kSheetTitleRow, 1, ListGrid::kHeaderFormat);
    m_grid->SetCellMemo(kSheetTitleRow, 1, QString::fromLatin1(kSheetStartMemo));
    for (int col = 1; col <= 9; ++col) {
        m_grid->SetItemText(2, col, QString::fromUtf8(kSheetHeaders[col - 1]));
        m_grid->SetItemFormat(2, col, ListGrid::kHeaderFormat);
        m_grid->SetCellFont(2, col, 9, false, QStringLiteral("Tahoma"));
    }
    // In the template the end mark sits on the first doctor's row. LayOutDoctorRows discards that
    // row and sets the mark on the closing row below the totals.
    m_grid->SetCellMemo(kSheetFirstDoctorRow, 1, QString::fromLatin1(kSheetEndMemo));
    // Besides the four formula columns this colours column 2, the cell that OnGridDblClk reacts
    // to.
    for (int col : {2, 5, 7, 8, 9})
        m_grid->SetItemBkColour(kSheetFirstDoctorRow, col, kSheetFormulaColour);
    m_gridMgr->UpdateRowIndex();
    m_gridMgr->SetAllCellName();
    m_grid->Refresh();
}

// The keys are cell names such as E3, so every stored formula lands in the template's row 3, where
// it can be changed until the sheet is settled.
void CCashInCenterForm::LoadFormulas()
{
    for (const QString &key : CommissionFormulas::Keys())
        m_gridMgr->SetCellFormula2(key, CommissionFormulas::Read(key));
}

// An emptied formula keeps the file's value and gives the doctors none.
void CCashInCenterForm::SaveFormulas()
{
    for (const QString &key : CommissionFormulas::Keys()) {
        const QString formula = m_gridMgr->GetCellFormula(key);
        if (formula.isEmpty())
            continue;
        // The copy in m_formulas is what LayOutDoctorRows puts on the doctors' rows; the written
        // one is what LoadFormulas reads when the form is next opened.
        m_formulas.insert(key, formula);
        CommissionFormulas::Write(key, formula);
    }
}

void CCashInCenterForm::OnSettle()
{
    // Has to happen before the rows are laid out, because that removes row 3 and the edited
    // formulas with it.
    if (m_editingFormulas)
        SaveFormulas();
    const QDate month = m_month->date();
    WORKER_LIST doctors;
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &doctors);
    QStringList ids;
    for (const WORKER_ITEM &doctor : doctors)
        ids << doctor.id;
    // The rows are rebuilt when the template is still showing or when the doctors or their order
    // changed. Otherwise the new figures simply replace the old ones in the rows that are there.
    if (m_editingFormulas || ids != m_laidOut) {
        LayOutDoctorRows(int(doctors.size()));
        m_laidOut = ids;
    }
    FillSheet(month, doctors);
    // The formulas depend on the figures, so they are calculated after FillSheet.
    m_gridMgr->CalAllMath();
    m_grid->Refresh();
    // From here on the template is gone: later settlements no longer save formulas, and the double
    // click on row 3 does nothing.
    m_editingFormulas = false;
}

// Rows 3 on: the doctors with the stored formulas on their own row, the
// totals, and the merged row that closes the sheet.
void CCashInCenterForm::LayOutDoctorRows(int doctors)
{
    // Cutting the sheet back to the three heading rows first drops the old doctors, totals and
    // merged row, so the rows added next start out empty. With 4 doctors the count becomes 9:
    // doctors in rows 3 to 6, totals in 7, the closing row in 8.
    m_grid->SetRowCount(kSheetFirstDoctorRow);
    m_grid->SetRowCount(kSheetFirstDoctorRow + doctors + 2);
    // Repeated after each change of the row count, so that the new rows have their index and cell
    // names before formulas refer to them.
    m_gridMgr->UpdateRowIndex();
    m_gridMgr->SetAllCellName();
    const int last = kSheetFirstDoctorRow + doctors - 1;
    for (int row = kSheetFirstDoctorRow; row <= last; ++row) {
        for (const auto &column : kSheetFormulaColumns) {
            const QString formula = m_formulas.value(QString::fromLatin1(column.key));
            // The stored formula speaks of row 3 and is rewritten for the doctor's own row.
            if (!formula.isEmpty())
                m_gridMgr->SetCellFormula2(row, column.col, CommissionFormulas::RetargetFormulaRow(formula, row));
            m_grid->SetItemBkColour(row, column.col, kSheetFormulaColour);
        }
    }
    const int totals = last + 1;
    m_grid->SetItemText(totals, 1, QStringLiteral("合计"));
    m_grid->SetItemBkColour(totals, 1, kSheetTotalsColour);
    m_grid->SetItemFormat(totals, 1, ListGrid::kHeaderFormat);
    // Without doctors there is nothing to sum: last would be 2 and the range would run backwards
    // from row 3 to row 2. With 4 doctors column B gets SUM(B3:B6).
    for (int col = 2; doctors > 0 && col <= 9; ++col) {
        const QString letter = SheetColumnLetter(col);
        m_gridMgr->SetCellFormula2(totals, col, QStringLiteral("SUM(%1%2:%1%3)").arg(letter).arg(kSheetFirstDoctorRow).arg(last));
        m_grid->SetItemBkColour(totals, col, kSheetFormulaColour);
    }
    m_grid->SetCellCombine(totals + 1, 1, 0, kSheetColumns - 2);
    m_grid->SetCellMemo(totals + 1, 1, QString::fromLatin1(kSheetEndMemo));
}

// Writes the doctors from row 3 down in list order, so the rows must have been laid out for the
// same list. The formula columns 5, 7, 8 and 9 are not touched.
void CCashInCenterForm::FillSheet(const QDate &month, const WORKER_LIST &doctors)
{
    m_grid->SetItemText(kSheetTitleRow, 1, QStringLiteral("%1年%2月份提成测算表")
                                              .arg(month.toString(QStringLiteral("yyyy")), month.toString(QStringLiteral("MM"))));
    const QByteArray monthText = month.toString(QStringLiteral("yyyyMM")).toLatin1();
    // Achievements, lab costs and material costs by doctor id, in the order of columns 2 to 4.
    QHash<QString, double> byDoctor[3];
    {
        // The inner block ends the lease before the salary requests go over the bus. Without a
        // recordset the three tables stay empty and the figures show as 0.00.
        CRecordsetLease rs(m_busSend);
        if (rs) {
            byDoctor[0] = CommissionQueries::Achievements(rs.Get(), month);
            byDoctor[1] = CommissionQueries::LabCosts(rs.Get(), month);
            byDoctor[2] = CommissionQueries::MaterialCosts(rs.Get(), month);
        }
    }
    int row = kSheetFirstDoctorRow;
    for (const WORKER_ITEM &doctor : doctors) {
        // A doctor the queries did not return gets 0, the default of the lookup.
        const double figures[3] = {byDoctor[0].value(doctor.id), byDoctor[1].value(doctor.id),
                                   byDoctor[2].value(doctor.id)};
        // The query holds bare pointers into this array and monthText, so both are named variables
        // that live until the request has returned.
        const QByteArray id = doctor.id.toUtf8();
        const SALARY_QUERY query {id.constData(), monthText.constData()};
        // Starts at 0, so the cell shows 0.00 when the request leaves it unset.
        double salary = 0;
        BusSend<PM_ACCOUNT_GET_MONTH_SALARY>(m_busSend, &query, &salary);
        m_grid->SetItemText(row, 1, doctor.name);
        m_grid->SetCellMemo(row, 1, doctor.id);
        for (int i = 0; i < 3; ++i)
            m_grid->SetItemText(row, 2 + i, QString::asprintf("%.2f", figures[i]));
        m_grid->SetItemText(row, 6, QString::asprintf("%.2f", salary));
        ++row;
    }
}

void CCashInCenterForm::OnGridDblClk(const NM_GRIDVIEW &nm)
{
    // Only the first doctor row's cell in column 2 opens the options, and only while the template
    // is still being edited; after settling, that cell holds a doctor's figure.
    if (nm.code != NM_DBLCLK || nm.iRow != kSheetFirstDoctorRow || nm.iColumn != 2 || !m_editingFormulas)
        return;
    CDlgSetFeeStatisticOption dialog(m_module, 1, this);
    dialog.exec();
}

void CCashInCenterForm::OnExportSheet() { m_gridMgr->ExportToExcel(); }
