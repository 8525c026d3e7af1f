// Layout and lists of the patient drug view.
#include "cformsheetpatient.h"

#include "gridctrl.h"
#include "sheetlists.h"
#include "selectedpatient.h"
#include "stockqueries.h"
#include "storeformat.h"
#include "storelistgrid.h"
#include "storemodule.h"
#include "workername.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Shows the current patient's sheets and the lines of the one picked. ShowPatient empties both
// grids, sets name and number and starts a background read; its result comes back as a function
// that calls ShowSheets. Each row keeps its sheet's id as the name of cell 0, and ShowSheetLines
// passes the picked row to SheetLists with the texts to show.
const QList<StoreListGrid::Column> kPatientSheetLineColumns = {{"药品名称", 180}, {"单位", 60}, {"品牌", 70},     {"规格", 80},
                                                   {"价格", 60},      {"数量", 60}, {"药品批次", 100}};
const QList<StoreListGrid::Column> kPatientSheetSheetColumns = {
    {"编号", 110}, {"日期", 100}, {"医生", 100}, {"操作员", 100}, {"备注", 210}};

} // namespace

CFormSheetPatient::CFormSheetPatient(QWidget *parent)
    : CFormSheetPatient(CStoreModule::Instance()->BusSend(), parent)
{
}

CFormSheetPatient::CFormSheetPatient(PFN_BUS_SEND busSend, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend)
{
    setWindowTitle(QStringLiteral("患者用药"));
    StoreListGrid::PaintForm(this);
    (new QLabel(QStringLiteral("姓  名"), this))->setGeometry(20, 14, 50, 20);
    m_name = new QLineEdit(this);
    m_name->setGeometry(72, 12, 120, 22);
    (new QLabel(QStringLiteral("病历号"), this))->setGeometry(212, 14, 50, 20);
    m_number = new QLineEdit(this);
    m_number->setGeometry(264, 12, 120, 22);
    // Both fields only display the current patient; they are no search input.
    m_name->setEnabled(false);
    m_number->setEnabled(false);
    (new QLabel(QStringLiteral("药品领用明细"), this))->setGeometry(20, 44, 200, 18);
    (new QLabel(QStringLiteral("药品领用单列表"), this))->setGeometry(20, 296, 200, 18);
    const SheetLists::Lists lists =
        SheetLists::Create(this, kPatientSheetLineColumns, kPatientSheetSheetColumns, false, [this](int row) { ShowSheetLines(row); });
    m_lines = lists.lines;
    m_sheets = lists.sheets;
    m_lines->setGeometry(QRect(QPoint(20, 65), QPoint(660, 280)));
    m_sheets->setGeometry(QRect(QPoint(20, 318), QPoint(660, 600)));
    resize(690, 620);
    // Comes last because it writes to the grids and fields at once.
    ShowPatient();
}

// Read on a worker: a held table leaves the window alive, and the sheets of
// a patient switched away from meanwhile are dropped.
void CFormSheetPatient::ShowPatient()
{
    // Emptied before anything is looked up, so one patient's sheets never stand under another's
    // name while the read runs.
    m_lines->DeleteNonFixedRows();
    m_sheets->DeleteNonFixedRows();
    m_lines->Refresh();
    m_sheets->Refresh();
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, false)) {
        m_read.Read(QString(), [](const QString &) { return CBackgroundRead::Apply(); });   // drops one under way
        m_name->clear();
        m_number->clear();
        return;
    }
    m_name->setText(patient.name);
    QString number;
    BusSend<PM_PATIENT_GET_CURRENT_NUMBER>(m_busSend, 0, &number);
    m_number->setText(number);
    // Copied so that the reading part needs no member of the view; this is used only by the
    // function it returns.
    const PFN_BUS_SEND busSend = m_busSend;
    m_read.Read(patient.id, [this, busSend](const QString &patientId) -> CBackgroundRead::Apply {
        QList<StockQueries::Sheet> sheets;
        // An empty result leaves the grids as ShowPatient emptied them.
        if (!StockQueries::SheetsOfPatient(busSend, patientId, &sheets))
            return {};
        // The list is captured by value, since the local one is gone by the time the function
        // runs.
        return [this, sheets] { ShowSheets(sheets); };
    });
}

// Only appends, and so relies on ShowPatient having emptied the grid.
void CFormSheetPatient::ShowSheets(const QList<StockQueries::Sheet> &sheets)
{
    for (const StockQueries::Sheet &sheet : sheets) {
        const int row = StoreListGrid::AppendRow(m_sheets,
                                                 {StockQueries::SheetNumber(sheet.number), sheet.date,
                                                  GetWorkerName(m_busSend, sheet.receiver),
                                                  GetWorkerName(m_busSend, sheet.operatorId), sheet.note},
                                                 20);
        m_sheets->SetCellName(row, 0, sheet.id);
    }
    m_sheets->Refresh();
}

void CFormSheetPatient::ShowSheetLines(int row)
{
    SheetLists::ShowLines(m_busSend, {m_lines, m_sheets}, row, [this](const StockQueries::SheetLine &line) {
        // The texts follow kPatientSheetLineColumns: the price is priceOut, not the price used in
        // the stock sheet view, and there is no amount column.
        return QStringList{line.name, line.unit, line.brand, line.size, StoreFormat::FormatMoney(line.priceOut),
                           StoreFormat::FormatQuantity(m_busSend, line.quantity), line.batch};
    });
}
