/*
 * Lays out a row of filters above a grid and offers the helpers to read the filters and fill the
 * grid in either direction. Filters are registered by control id as they are added, and
 * ReadRequest, Kind and Horizontal look them up by the same ids. The cell methods speak of lines
 * and slots: a line is a row and a slot a column when m_horizontal is set, and the reverse
 * otherwise. AddCommonFilters has to run before ReadRequest or Format, which use its controls
 * without a check.
 */
#include "categorystatview.h"

#include "chargemodule.h"
#include "chargetexts.h"
#include "controltext.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "statisticscope.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// m_busSend is taken from m_module, so m_module has to stay declared before it in the class.
CCategoryStatView::CCategoryStatView(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_module(*CChargeModule::Instance())
    , m_busSend(m_module.BusSend())
    , m_gridMgr(new CGridMgr)
{
    setWindowTitle(title);
    ApplyChargeViewLook(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 0);
    m_filters = new QHBoxLayout;
    layout->addLayout(m_filters);
    m_grid = new CGridCtrl(1, 1, 1, 1);
    m_grid->Create(QRect(), this, 2121);
    m_grid->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_grid);
    ListGrid::SetLook(m_grid, m_gridMgr);
    m_grid->SetSingleRowSelection(false);
    layout->addWidget(m_grid, 1);
}

// The grid manager is deleted by hand; the child widgets are left to Qt's parent ownership, which
// removes them after this body has run.
CCategoryStatView::~CCategoryStatView() { delete m_gridMgr; }

void CCategoryStatView::AddLabelled(int id, QWidget *widget, const QString &label)
{
    if (!label.isEmpty())
        m_filters->addWidget(new QLabel(label, this));
    widget->setObjectName(QString::number(id));
    m_filters->addWidget(widget);
    m_controls.insert(id, widget);
}

void CCategoryStatView::AddCommonFilters(bool withFamily)
{
    // One reading serves both date editors, so they start on the same day even around midnight.
    const QDate today = HostNow(m_busSend).date();
    for (int id : {1142, 1148}) {
        auto *date = new QDateEdit(today, this);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        AddLabelled(id, date, id == 1148 ? QStringLiteral("到") : QString());
    }
    // The items stand in the order of the Kind values, because the index itself becomes the kind:
    // 0 amount, 1 lines, 2 quantity.
    AddCombo(1107, {QStringLiteral("统计金额"), QStringLiteral("统计人次"), QStringLiteral("统计数量")});
    if (withFamily)
        AddCombo(2088, {QStringLiteral("收费大类"), QStringLiteral("财务大类")});
    // Hidden but still present when compact is 0; ReadRequest then ignores its index, since the
    // preset 0 would stand for amounts received.
    QComboBox *basis = AddCombo(2132, {QStringLiteral("统计实收"), QStringLiteral("统计应收")});
    basis->setVisible(m_module.Parameters().compact != 0);
}

QComboBox *CCategoryStatView::AddCombo(int id, const QStringList &items, const QString &label)
{
    auto *combo = new QComboBox(this);
    combo->addItems(items);
    combo->setCurrentIndex(0);
    AddLabelled(id, combo, label);
    return combo;
}

QPushButton *CCategoryStatView::AddButton(int id, const QString &text)
{
    auto *button = new QPushButton(text, this);
    // Keeps Enter from pressing the button when the view is part of a dialog.
    button->setAutoDefault(false);
    AddLabelled(id, button, QString());
    return button;
}

QRadioButton *CCategoryStatView::AddRadio(int id, const QString &text)
{
    // Qt makes radio buttons of one parent exclusive, so those added here form a single group.
    auto *radio = new QRadioButton(text, this);
    AddLabelled(id, radio, QString());
    return radio;
}

// Belongs after the last filter: the stretch takes the spare width and keeps the controls to the
// left.
void CCategoryStatView::EndFilterRow() { m_filters->addStretch(1); }

void CCategoryStatView::AddOutputButtons(const QString &exportText)
{
    connect(AddButton(1145, exportText), &QPushButton::clicked, this, [this] { ExportGrid(); });
    connect(AddButton(1143, QStringLiteral("打印")), &QPushButton::clicked, this, [this] { PrintGrid(); });
}

// The dates are stored before they are checked, so on false the request is already changed.
// staffColumn, condition and ownBranch are left for the caller to set.
bool CCategoryStatView::ReadRequest(CategoryStatQueries::Request &request) const
{
    request.begin = static_cast<QDateEdit *>(Control(1142))->date();
    request.end = static_cast<QDateEdit *>(Control(1148))->date();
    if (!request.begin.isValid() || !request.end.isValid())
        return false;
    StatisticScope::ApplyDateRule(m_busSend, request.begin, request.end);
    request.kind = Kind();
    // Without strict charging the amounts are those due.
    request.received = m_module.Parameters().compact != 0
                       && static_cast<QComboBox *>(Control(2132))->currentIndex() == 0;
    // Null when the filters were added without the family list; the charge categories then apply.
    const auto *family = static_cast<QComboBox *>(Control(2088));
    request.finance = family && family->currentIndex() == 1;
    return true;
}

// With nothing selected the index is -1, which becomes 0, the amount.
int CCategoryStatView::Kind() const { return qMax(0, static_cast<QComboBox *>(Control(1107))->currentIndex()); }

bool CCategoryStatView::Horizontal() const
{
    const auto *radio = static_cast<QRadioButton *>(Control(3049));
    return !radio || radio->isChecked();
}

QString CCategoryStatView::Format(double value) const { return ChargeTexts::FormatNumber(value, Kind()); }

double CCategoryStatView::CellNumber(const CGridCtrl *grid, int row, int col)
{
    // The number is read back from the cell text; an empty or non-numeric cell gives 0.
    return grid->GetItemText(row, col).toDouble();
}

bool CCategoryStatView::ExportGrid()
{
    if (!m_gridMgr->ExportToExcel())
        return false;
    ShowMessageBox(QStringLiteral("导出完成！"), windowTitle());
    return true;
}

bool CCategoryStatView::PrintGrid() { return m_grid->Print(); }

int CCategoryStatView::SlotCount() const { return m_horizontal ? m_grid->GetColumnCount() : m_grid->GetRowCount(); }

int CCategoryStatView::LineCount() const { return m_horizontal ? m_grid->GetRowCount() : m_grid->GetColumnCount(); }

void CCategoryStatView::SetAt(int line, int slot, const QString &text)
{
    m_grid->SetItemText(Row(line, slot), Col(line, slot), text);
}

QString CCategoryStatView::TextAt(int line, int slot) const
{
    return m_grid->GetItemText(Row(line, slot), Col(line, slot));
}

QString CCategoryStatView::NameAt(int line, int slot) const
{
    return m_grid->GetCellName(Row(line, slot), Col(line, slot));
}

double CCategoryStatView::NumberAt(int line, int slot) const
{
    return CellNumber(m_grid, Row(line, slot), Col(line, slot));
}

void CCategoryStatView::MergeAt(int line, int slot, int extraLines, int extraSlots)
{
    // For extraLines 2 and extraSlots 0 this passes 2, 0 when horizontal and 0, 2 otherwise.
    m_grid->SetCellCombine(Row(line, slot), Col(line, slot), m_horizontal ? extraLines : extraSlots,
                           m_horizontal ? extraSlots : extraLines);
}

// Header cells of the new slot in every line so far are centred.
int CCategoryStatView::AddSlot()
{
    const int slot = m_horizontal ? m_grid->InsertColumn(QString(), ListGrid::kHeaderFormat) : m_grid->InsertRow(QString());
    const int headerLines = m_horizontal ? m_grid->GetFixedRowCount() : m_grid->GetFixedColumnCount();
    for (int line = 0; line < headerLines; ++line)
        m_grid->SetItemFormat(Row(line, slot), Col(line, slot), ListGrid::kHeaderFormat);
    return slot;
}

int CCategoryStatView::AddLine(const QString &caption)
{
    const int line =
        m_horizontal ? m_grid->InsertRow(QString()) : m_grid->InsertColumn(QString(), ListGrid::kHeaderFormat);
    SetAt(line, 0, caption);
    m_grid->SetItemFormat(Row(line, 0), Col(line, 0), ListGrid::kHeaderFormat);
    return line;
}

void CCategoryStatView::DeleteLine(int line)
{
    if (m_horizontal)
        m_grid->DeleteRow(line);
    else
        m_grid->DeleteColumn(line);
}

void CCategoryStatView::AddTotalsLine(int firstLine)
{
    const int totals = AddLine(QStringLiteral("合计"));
    for (int slot = 1; slot < SlotCount(); ++slot) {
        double sum = 0;
        for (int line = firstLine; line < totals; ++line)
            sum += NumberAt(line, slot);
        SetAt(totals, slot, Format(sum));
    }
}
