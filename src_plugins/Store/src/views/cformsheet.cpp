// Layout, queries and row colours of the sheet list view.
#include "cformsheet.h"

#include "gridctrl.h"
#include "sheetlists.h"
#include "stockqueries.h"
#include "storeasks.h"
#include "storeformat.h"
#include "storelistgrid.h"
#include "storemodule.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// Lists the sheets of a date range and operation type, and below a picked sheet's row finds the
// ledger lines that belong to it. OnQuery reads the pickers and the type list, empties the line
// grid and refills the coloured sheet grid, where each row carries its sheet's id as the name of
// cell 0. ShowSheetLines hands both grids and the row to SheetLists and supplies just the texts of
// one line. The grids are made in the constructor and placed by resizeEvent.
const QList<StoreListGrid::Column> kSheetColumns = {{"单据类型", 70}, {"编号", 90},   {"日期", 70},   {"领用人", 60},
                                                    {"总额", 60},     {"供应商", 90}, {"操作员", 60}, {"备注", 140}};
const QList<StoreListGrid::Column> kLineColumns = {{"物品名称", 180}, {"批次", 70}, {"品牌", 70}, {"规格", 80},
                                                   {"单位", 60},      {"价格", 60}, {"数量", 60}, {"金额", 60}};
// The type list's entries: the last one is the return to the vendor.
const struct {
    // The position here is the index in the combo box, which TypeOfEntry relies on. Position and
    // type differ at the end: index 5 stands for type 6, as type 5 has no entry.
    const char *text;
    int type;
} kEntries[] = {{"全部", 0}, {"入库单据", 1}, {"出库单据", 2}, {"领用退库单据", 3}, {"库损单据", 4}, {"退回厂商单据", 6}};

QColor TypeColour(int type)
{
    switch (type) {
    case 1: return QColor(180, 250, 250);
    case 2: return QColor(250, 180, 250);
    case 3: return QColor(250, 250, 180);
    case 4: return QColor(255, 30, 30);
    case 5:
    case 6: return QColor(200, 180, 180);
    default: return QColor(Qt::white);
    }
}

} // namespace

CFormSheet::CFormSheet(QWidget *parent)
    : CFormSheet(CStoreModule::Instance()->BusSend(), parent)
{
}

CFormSheet::CFormSheet(PFN_BUS_SEND busSend, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend)
{
    setWindowTitle(QStringLiteral("库存单据"));
    StoreListGrid::PaintForm(this);
    StoreListGrid::PeriodPickers(this, &m_from, &m_to);
    m_types = new QComboBox(this);
    for (const auto &entry : kEntries)
        m_types->addItem(QString::fromUtf8(entry.text));
    m_types->setCurrentIndex(0);
    auto *query = new QPushButton(QStringLiteral("查 询"), this);
    auto *controls = new QWidget(this);
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("到"), this));
    row->addWidget(m_to);
    row->addWidget(new QLabel(QStringLiteral("单据类型"), this));
    row->addWidget(m_types);
    row->addWidget(query);
    row->addStretch();
    controls->setGeometry(10, 8, 620, 26);
    m_linesLabel = new QLabel(QStringLiteral("单据明细"), this);
    m_linesLabel->setGeometry(10, 40, 200, 17);
    m_sheetsLabel = new QLabel(QStringLiteral("单据列表(点击一条，显示明细)"), this);
    const SheetLists::Lists lists =
        SheetLists::Create(this, kLineColumns, kSheetColumns, true, [this](int row) { ShowSheetLines(row); });
    m_lines = lists.lines;
    m_sheets = lists.sheets;
    // resizeEvent uses both labels and both grids without a null test, so they have to exist
    // before the view gets a size.
    resize(760, 560);
    connect(query, &QPushButton::clicked, this, &CFormSheet::OnQuery);
}

int CFormSheet::TypeOfEntry(int entry)
{
    // An index outside the table, such as -1 for no selection, counts as type 0 and so as every
    // type.
    return entry >= 0 && entry < int(std::size(kEntries)) ? kEntries[entry].type : 0;
}

// The line grid takes the upper 40%, the list the rest.
void CFormSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int cx = event->size().width();
    const int cy = event->size().height();
    const int left = m_linesLabel->geometry().left();
    // At a height of 560 the split is 224: the line grid runs from 59 to 224, the list's label
    // from 234 to 251 and the list from 251 to 550.
    const int split = cy * 40 / 100;
    const int top = m_linesLabel->geometry().bottom() + 3;
    // Below a height of 148 the split lies above the grid's top at 59; the maximum then keeps a
    // rectangle one pixel high instead of an inverted one.
    m_lines->setGeometry(QRect(QPoint(left, top), QPoint(cx - 10, std::max(top, split))));
    m_sheetsLabel->setGeometry(QRect(QPoint(left, split + 10), QPoint(cx - 10, split + 27)));
    m_sheets->setGeometry(QRect(QPoint(left, split + 27), QPoint(cx - 10, std::max(split + 27, cy - 10))));
}

void CFormSheet::OnQuery()
{
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    if (!from.isValid() || !to.isValid())
        return;
    // The lines go before the query runs, so those of an earlier pick cannot stand beside a new
    // list.
    m_lines->DeleteNonFixedRows();
    m_lines->Refresh();
    QList<StockQueries::Sheet> sheets;
    if (!StockQueries::SheetsInRange(m_busSend, from, to, TypeOfEntry(m_types->currentIndex()), &sheets))
        return;
    // Emptied only after a successful read; a failed query leaves the earlier list standing.
    m_sheets->DeleteNonFixedRows();
    for (const StockQueries::Sheet &sheet : sheets) {
        const int row = StoreListGrid::AppendRow(
            m_sheets,
            {StoreFormat::StockOpName(sheet.type) + QStringLiteral("单据"), StockQueries::SheetNumber(sheet.number), sheet.date,
             GetWorkerName(m_busSend, sheet.receiver), StoreFormat::FormatMoney(sheet.total),
             StoreAsks::OrgName(m_busSend, sheet.provider), GetWorkerName(m_busSend, sheet.operatorId), sheet.note},
            20);
        // The id travels with the row, because the visible columns show only the sheet's number.
        m_sheets->SetCellName(row, 0, sheet.id);
        const QColor colour = TypeColour(sheet.type);
        for (int col = 0; col < m_sheets->GetColumnCount(); ++col)
            m_sheets->SetItemBkColour(row, col, colour);
    }
    m_sheets->Refresh();
}

void CFormSheet::ShowSheetLines(int row)
{
    SheetLists::ShowLines(m_busSend, {m_lines, m_sheets}, row, [this](const StockQueries::SheetLine &line) {
        // The texts follow the order of kLineColumns. The amount is worked out here: a price of
        // 2.5 and a quantity of 4 give 10.
        return QStringList{line.name, line.batch, line.brand, line.size, line.unit, StoreFormat::FormatMoney(line.price),
                           StoreFormat::FormatQuantity(m_busSend, line.quantity),
                           StoreFormat::FormatMoney(line.price * line.quantity)};
    });
}
