#include "cformsalary.h"

#include "cconfigsalary.h"
#include "cpaysalary.h"
#include "salaryitems.h"
#include "salarystanrecord.h"

#include "formatamount.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "savewait.h"
#include "systemtexts.h"
#include "workername.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

PFN_BUS_SEND salarySheetBus = nullptr;
constexpr int kSalaryGridId = 2000;
constexpr intptr_t kSubtotalMark = 1;
const QColor kSalaryTotalColour(253, 245, 151);
const QColor kSalarySubtotalColour(254, 250, 201);
const QColor kSalaryGrossColour(200, 255, 255);
const QColor kSalaryNetColour(202, 215, 253);

QComboBox *NewYearBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    const int year = QDate::currentDate().year();
    for (int y = year - 5; y <= year + 5; ++y)
        box->addItem(QString::number(y));
    box->setCurrentText(QString::number(year));
    return box;
}

QComboBox *NewMonthBox(QWidget *parent, const char *name, bool editable)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    for (int month = 1; month <= 12; ++month)
        box->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    box->setCurrentIndex(QDate::currentDate().month() - 1);
    return box;
}

void MarkReadOnly(CGridCtrl *grid, int row, int col, const QColor &colour)
{
    grid->SetItemState(row, col, grid->GetItemState(row, col) | GVIS_READONLY);
    grid->SetItemBkColour(row, col, colour);
}

// A sheet's cell as the shared parser reads it; sums and nets may be
// negative, and a cell that holds no amount counts 0 until it is refused.
double SheetAmount(const QString &text)
{
    return ParseAmount(text, AmountRule::Signed()).value_or(0);
}

} // namespace

void CFormSalary::SetModuleBus(PFN_BUS_SEND busSend)
{
    salarySheetBus = busSend;
}

CFormSalary::CFormSalary(QWidget *parent)
    : CFormSalary(nullptr, parent)
{
}

CFormSalary::CFormSalary(PFN_BUS_SEND busSend, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend ? busSend : salarySheetBus)
{
    setWindowTitle(QStringLiteral("工资管理"));
    setObjectName(QStringLiteral("salarySheet"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BuildButtons());
    auto *filters = new QHBoxLayout;
    filters->addWidget(BuildQuery());
    filters->addWidget(BuildStatistics());
    filters->addStretch();
    layout->addLayout(filters);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    layout->addWidget(m_title);
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), this, kSalaryGridId);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->SetGridMgr(&m_mgr);
    m_mgr.SetGridCtrl(m_grid);
    m_mgr.SetGridStyle(2);
    m_grid->SetDefCellHeight(21);
    connect(m_grid, &CGridCtrl::notify, this, &CFormSalary::OnGridNotice);
    layout->addWidget(m_grid, 1);
    BuildColumns();
    m_save->setEnabled(false);
}

// Its answer cannot stop the closing.
CFormSalary::~CFormSalary()
{
    ConfirmDiscard();
}

QWidget *CFormSalary::BuildButtons()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char *caption;
        std::function<void()> action;
    } buttons[] = {
        {"发工资", [this] { OnPaySalary(); }},
        {"保存", [this] { OnSave(); }},
        {"导出到Excel", [this] { m_mgr.ExportToExcel(); }},
        {"打印", [this] { m_grid->Print(); }},
        {"薪资项设置", [this] { OnConfigSalary(); }},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), bar);
        connect(button, &QPushButton::clicked, this, b.action);
        row->addWidget(button);
        if (QString::fromUtf8(b.caption) == QStringLiteral("保存"))
            m_save = button;
    }
    row->addStretch();
    return bar;
}

QWidget *CFormSalary::BuildQuery()
{
    auto *group = new QGroupBox(QStringLiteral("工资查询"), this);
    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("年份"), group));
    row->addWidget(NewYearBox(group, "year"));
    row->addWidget(new QLabel(QStringLiteral("月份"), group));
    row->addWidget(NewMonthBox(group, "month", false));
    auto *query = new QPushButton(QStringLiteral("查询"), group);
    connect(query, &QPushButton::clicked, this, &CFormSalary::OnQuery);
    row->addWidget(query);
    return group;
}

QWidget *CFormSalary::BuildStatistics()
{
    auto *group = new QGroupBox(QStringLiteral("工资统计"), this);
    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("从"), group));
    row->addWidget(NewYearBox(group, "fromYear"));
    row->addWidget(new QLabel(QStringLiteral("年"), group));
    row->addWidget(NewMonthBox(group, "fromMonth", true));
    row->addWidget(new QLabel(QStringLiteral("月  到"), group));
    row->addWidget(NewYearBox(group, "toYear"));
    row->addWidget(new QLabel(QStringLiteral("年"), group));
    row->addWidget(NewMonthBox(group, "toMonth", true));
    row->addWidget(new QLabel(QStringLiteral("月"), group));
    auto *statistics = new QPushButton(QStringLiteral("统计"), group);
    connect(statistics, &QPushButton::clicked, this, &CFormSalary::OnStatistics);
    row->addWidget(statistics);
    return group;
}

QComboBox *CFormSalary::Combo(const char *name) const
{
    return findChild<QComboBox *>(QLatin1String(name));
}

int CFormSalary::Kind(int col) const
{
    return int(m_grid->GetItemData(0, col));
}

void CFormSalary::BuildColumns()
{
    m_grid->DeleteAllItems();
    QList<CSalaryStanRecord *> additions, deductions;
    for (CSalaryStanRecord *item : GetSalaryItems(true))
        (item->GetAddItem() != 0 ? additions : deductions).append(item);
    m_grid->SetColumnCount(int(additions.size() + deductions.size()) + 3);
    m_grid->SetRowCount(1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    m_grid->SetItemText(0, 0, QStringLiteral("姓名"));
    int col = 1;
    const auto header = [this, &col](const QString &text, int kind, const QString &item) {
        m_grid->SetItemText(0, col, text);
        m_grid->SetItemData(0, col, kind);
        m_grid->SetCellName(0, col, item);
        m_grid->SetItemFormat(0, col, GridFormat::FixedDefault);
        // An item's cells take an amount, never below zero, refused as typed.
        if (kind == COL_ADD_ITEM || kind == COL_DEDUCT_ITEM)
            m_grid->SetColumnAmountRule(col, AmountRule::Payment());
        else
            m_grid->ClearColumnAmountRule(col);
        return col++;
    };
    for (CSalaryStanRecord *item : additions)
        header(item->GetName(), COL_ADD_ITEM, item->GetId());
    m_grossColumn = header(QStringLiteral("应发金额"), COL_GROSS, QString());
    for (CSalaryStanRecord *item : deductions)
        header(item->GetName(), COL_DEDUCT_ITEM, item->GetId());
    m_netColumn = header(QStringLiteral("实发金额"), COL_NET, QString());
    m_grid->AutoSize();
    m_grid->Refresh();
}

bool CFormSalary::YearValid(const QComboBox *year) const
{
    bool number = false;
    const int value = year->currentText().toInt(&number);
    return number && value >= 1900 && value <= 2050;
}

void CFormSalary::OnQuery()
{
    if (!ConfirmDiscard())
        return;
    if (!YearValid(Combo("year"))) {
        ShowMessageBox(QStringLiteral("时间设置非法"), QStringLiteral("提示"));
        return;
    }
    m_statistics = false;
    LoadSheet();
}

// The order of the two months is not checked.
void CFormSalary::OnStatistics()
{
    if (!ConfirmDiscard())
        return;
    if (!YearValid(Combo("fromYear")) || !YearValid(Combo("toYear"))) {
        ShowMessageBox(QStringLiteral("时间设置非法"), QStringLiteral("提示"));
        return;
    }
    m_statistics = true;
    LoadSheet();
}

void CFormSalary::OnPaySalary()
{
    if (!ConfirmDiscard())
        return;
    CPaySalary dialog(m_busSend, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Combo("year")->setCurrentText(dialog.Year());
    Combo("month")->setCurrentText(dialog.Month());
    m_statistics = false;
    LoadSheet();
}

void CFormSalary::OnConfigSalary()
{
    if (!ConfirmDiscard())
        return;
    CConfigSalary dialog(m_busSend, this);
    dialog.exec();
    BuildColumns();
}

void CFormSalary::LoadSheet()
{
    QList<SalarySheet::Entry> entries;
    bool loaded = false;
    if (m_statistics) {
        const QString from = Combo("fromYear")->currentText() + Combo("fromMonth")->currentText();
        const QString to = Combo("toYear")->currentText() + Combo("toMonth")->currentText();
        loaded = SalarySheet::LoadRange(m_busSend, from, to, entries);
        if (loaded)
            m_title->setText(QStringLiteral("%1年%2月到%3年%4月员工工资统计：")
                                 .arg(Combo("fromYear")->currentText(), Combo("fromMonth")->currentText(),
                                      Combo("toYear")->currentText(), Combo("toMonth")->currentText()));
    } else {
        const QString year = Combo("year")->currentText();
        const QString month = Combo("month")->currentText();
        loaded = SalarySheet::LoadMonth(m_busSend, year + month, entries);
        if (loaded) {
            m_loadedMonth = year + month;
            m_title->setText(QStringLiteral("%1年%2月员工工资查询：").arg(year, month));
        }
    }
    if (!loaded)
        return;
    m_grid->SetRowCount(1);
    m_storedValues.clear();
    m_grid->SetEditable(!m_statistics);
    ShowEntries(entries);
    m_save->setEnabled(false);
}

void CFormSalary::ShowEntries(const QList<SalarySheet::Entry> &entries)
{
    if (entries.isEmpty()) {
        m_grid->Refresh();
        return;
    }
    QList<int32_t> sorts;
    for (const SalarySheet::Entry &entry : entries) {
        int32_t sort = 0;
        const QByteArray worker = entry.worker.toUtf8();
        ::BusSend<PM_STAFF_GET_SORT>(m_busSend, worker.constData(), &sort);
        sorts.append(sort);
    }
    const struct {
        const char *title;
        bool (*takes)(int32_t);
    } groups[] = {
        {"医生小计", [](int32_t sort) { return (sort & WORKER_SORT_DOCTOR) != 0; }},
        {"护士小计", [](int32_t sort) { return (sort & WORKER_SORT_NURSE) != 0; }},
        {"其他小计", [](int32_t sort) { return (sort & (WORKER_SORT_DOCTOR | WORKER_SORT_NURSE)) == 0; }},
    };
    for (const auto &group : groups) {
        const int first = m_grid->GetRowCount();
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (group.takes(sorts[i]))
                PlaceEntry(entries[i]);
        if (m_grid->GetRowCount() == first)
            continue;
        const int subtotal = m_grid->InsertRow(QString::fromUtf8(group.title));
        m_grid->SetItemData(subtotal, 0, kSubtotalMark);
        FillSubtotals(first, subtotal);
    }
    AppendTotals();
    m_grid->AutoSize();
    m_grid->Refresh();
}

// The worker's row (a new one at the end when none); -1 when the item is not cached.
int CFormSalary::PlaceEntry(const SalarySheet::Entry &entry)
{
    int row = -1;
    for (int r = 1; r < m_grid->GetRowCount() && row < 0; ++r)
        if (m_grid->GetItemData(r, 0) != kSubtotalMark && m_grid->GetCellName(r, 0) == entry.worker)
            row = r;
    if (row < 0) {
        row = m_grid->InsertRow(GetWorkerName(m_busSend, entry.worker));
        m_grid->SetCellName(row, 0, entry.worker);
    }
    for (int col = 1; col < m_grid->GetColumnCount(); ++col) {
        if ((Kind(col) == COL_ADD_ITEM || Kind(col) == COL_DEDUCT_ITEM) && m_grid->GetCellName(0, col) == entry.item) {
            m_grid->SetItemText(row, col, FormatAmount(entry.value));
            if (!m_statistics) {
                m_grid->SetItemData(row, col, 0);
                m_grid->SetCellName(row, col, entry.id);
                m_storedValues.insert(entry.id, entry.stored);
            }
            return row;
        }
    }
    return -1;
}

void CFormSalary::FillSubtotals(int first, int subtotal)
{
    for (int row = first; row < subtotal; ++row) {
        double sum = 0;
        for (int col = 1; col < m_grid->GetColumnCount(); ++col) {
            const double amount = SheetAmount(m_grid->GetItemText(row, col));
            switch (Kind(col)) {
            case COL_ADD_ITEM: sum += amount; break;
            case COL_DEDUCT_ITEM: sum -= amount; break;
            default: m_grid->SetItemText(row, col, FormatAmount(sum)); break;
            }
        }
    }
    for (int col = 1; col < m_grid->GetColumnCount(); ++col) {
        double sum = 0;
        for (int row = first; row < subtotal; ++row)
            sum += SheetAmount(m_grid->GetItemText(row, col));
        m_grid->SetItemText(subtotal, col, FormatAmount(sum));
        MarkReadOnly(m_grid, subtotal, col, kSalarySubtotalColour);
    }
}

void CFormSalary::AppendTotals()
{
    const int total = m_grid->InsertRow(QStringLiteral("合计"));
    for (int col = 1; col < m_grid->GetColumnCount(); ++col) {
        double sum = 0;
        for (int row = 1; row < total; ++row)
            if (m_grid->GetItemData(row, 0) == kSubtotalMark)
                sum += SheetAmount(m_grid->GetItemText(row, col));
        m_grid->SetItemText(total, col, FormatAmount(sum));
        MarkReadOnly(m_grid, total, col, kSalaryTotalColour);
    }
    for (int row = 1; row < total; ++row) {
        if (m_grid->GetItemData(row, 0) == kSubtotalMark)
            continue;
        MarkReadOnly(m_grid, row, m_grossColumn, kSalaryGrossColour);
        MarkReadOnly(m_grid, row, m_netColumn, kSalaryNetColour);
    }
}

void CFormSalary::OnGridNotice(const NM_GRIDVIEW &nm)
{
    if (nm.idFrom != kSalaryGridId || nm.iRow < 1)
        return;
    if (nm.code == GVN_BEGINLABELEDIT)
        m_oldAmount = SheetAmount(m_grid->GetItemText(nm.iRow, nm.iColumn));
    else if (nm.code == GVN_ENDLABELEDIT)
        OnEndEdit(nm.iRow, nm.iColumn);
}

void CFormSalary::AddToCell(int row, int col, double delta)
{
    m_grid->SetItemText(row, col, FormatAmount(SheetAmount(m_grid->GetItemText(row, col)) + delta));
}

// The change runs into the row's gross and net, its group's subtotal and
// the total, all in double.
void CFormSalary::OnEndEdit(int row, int col)
{
    // A salary item is an amount of its own, never below zero; a refused
    // text goes back to what the cell held, and nothing is marked to save.
    if (!ParseAmount(m_grid->GetItemText(row, col), AmountRule::Payment())) {
        ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), QStringLiteral("提示"));
        m_grid->SetItemText(row, col, FormatAmount(m_oldAmount));
        m_grid->Refresh();
        return;
    }
    m_save->setEnabled(true);
    m_grid->SetItemData(row, col, 1);
    const double delta = SheetAmount(m_grid->GetItemText(row, col)) - m_oldAmount;
    const int total = m_grid->GetRowCount() - 1;
    int subtotal = total;
    for (int r = row + 1; r < total; ++r) {
        if (m_grid->GetItemData(r, 0) == kSubtotalMark) {
            subtotal = r;
            break;
        }
    }
    for (int r : {row, subtotal, total}) {
        if (col < m_grossColumn) {
            AddToCell(r, m_grossColumn, delta);
            AddToCell(r, m_netColumn, delta);
        } else {
            AddToCell(r, m_netColumn, -delta);
        }
    }
    AddToCell(subtotal, col, delta);
    AddToCell(total, col, delta);
    m_grid->Refresh();
}

// Edited cells in one transaction; new rows take the month that was loaded.
// The marks are cleared once stored, so a later save does not write them again.
bool CFormSalary::OnSave()
{
    if (m_statistics)
        return true;
    QList<SalarySheet::Edit> edits;
    QList<QPair<int, int>> cells;
    const int total = m_grid->GetRowCount() - 1;
    for (int row = 1; row < total; ++row) {
        if (m_grid->GetItemData(row, 0) == kSubtotalMark)
            continue;
        for (int col = 1; col < m_netColumn; ++col) {
            if (col == m_grossColumn || m_grid->GetItemData(row, col) != 1)
                continue;
            const QString id = m_grid->GetCellName(row, col);
            edits.append({id, m_grid->GetCellName(row, 0), m_grid->GetCellName(0, col),
                          SheetAmount(m_grid->GetItemText(row, col)), m_storedValues.value(id)});
            cells.append({row, col});
        }
    }
    // The sheet stays painted while the save waits for the server.
    const PFN_BUS_SEND busSend = m_busSend;
    const QString month = m_loadedMonth;
    CSaveWait wait(this, busSend);
    const SalarySheet::SaveResult saved = wait.RunFor<SalarySheet::SaveResult>(
        [&] { return SalarySheet::Save(busSend, month, edits); }, {SalarySheet::SaveResult::Failed});
    if (saved != SalarySheet::SaveResult::Saved) {
        const bool elsewhere = saved == SalarySheet::SaveResult::ChangedElsewhere;
        ShowMessageBox(elsewhere ? QString::fromUtf8(SystemText::kChangedElsewhere) : wait.FailureText(), QStringLiteral("提示"));
        return false;
    }
    for (qsizetype i = 0; i < cells.size(); ++i) {
        m_storedValues.insert(edits[i].id, edits[i].loaded);
        m_grid->SetCellName(cells[i].first, cells[i].second, edits[i].id);
        m_grid->SetItemData(cells[i].first, cells[i].second, 0);
    }
    m_save->setEnabled(false);
    return true;
}

bool CFormSalary::ConfirmDiscard()
{
    if (!m_save || !m_save->isEnabled())
        return true;
    if (ShowMessageBox(QStringLiteral("工资单内容已被修改，需要保存吗？"), QStringLiteral("提示"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning)
            == QMessageBox::Yes
        && !OnSave())
        return false;
    m_save->setEnabled(false);
    return true;
}
