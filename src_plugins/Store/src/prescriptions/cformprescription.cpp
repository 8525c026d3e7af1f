// Layout, lists and commands of the prescriptions view.
#include "cformprescription.h"

#include "cdlg_store_operate.h"
#include "checkright.h"
#include "columnlimits.h"
#include "gridcellcombo.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "prescriptionsave.h"
#include "savewait.h"
#include "selectedpatient.h"
#include "storeformat.h"
#include "storelistgrid.h"
#include "storemodule.h"
#include "storenetrecords.h"
#include "workername.h"
#include "xmldomopt.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <list>

namespace {

constexpr int kRightChange = 934;
constexpr int kPrescriptionUsageTermClass = 23;
// The line type that ShowLines keeps in the brand cell; OnCharge passes the line's resid on as a
// standard id only for this type.
constexpr int kChargeStandardLine = 1;
// The order is that of kPrescriptionLineColumns and of the texts in ShowLines. Cells also carry
// hidden values: the name cell's name is the line id, the brand cell's name is the resid and its
// data the line type.
enum LineColumn { kPrescriptionName, kPrescriptionBrand, kPrescriptionSize, kPrescriptionUnit, kPrescriptionPrice, kPrescriptionQuantity, kUsage };
// The order is that of kPrescriptionColumns and of the texts in WriteRow. Hidden values travel
// with the row: the number cell's name is the prescription id, the date cell's name is the receipt
// id, the date cell's data is 1 when the row may be changed, and the given cell's data is 1 once
// dispensed.
enum RowColumn { kPrescriptionNumber, kPrescriptionDate, kDoctor, kPaid, kGiven, kPrescriptionNote };

const QList<StoreListGrid::Column> kPrescriptionColumns = {{"编号", 90},     {"日期", 90},     {"医生", 90},
                                                           {"缴费情况", 90}, {"领药情况", 90}, {"备注", 180}};
const QList<StoreListGrid::Column> kPrescriptionLineColumns = {{"药品名称", 170}, {"品牌", 90}, {"规格", 80},     {"单位", 70},
                                                   {"单价", 60},      {"数量", 60}, {"用法用量", 180}};
const char kPrintKind[] = "处方打印";

// One runner is shared by all views of the process. As a local static it exists from its first use
// on, and it stays empty until SetDialogRunner fills it.
CFormPrescription::DialogRunner &PrescriptionRunner()
{
    static CFormPrescription::DialogRunner runner;
    return runner;
}

// The instance is used without a test, so the module has to exist before a view is made without a
// context.
StoreContext ModuleContext()
{
    CStoreModule *module = CStoreModule::Instance();
    return module->Context();
}

// "20150731" -> "2015-07-31"; other texts as they are.
QString Dashed(const QString &date)
{
    // The length alone decides, so a text already dashed, ten characters long, passes unchanged.
    return date.size() == 8 ? date.left(4) + QLatin1Char('-') + date.mid(4, 2) + QLatin1Char('-') + date.mid(6) : date;
}

} // namespace

// An empty runner brings back the normal modal dialogs, see RunDialog.
void CFormPrescription::SetDialogRunner(DialogRunner runner) { PrescriptionRunner() = std::move(runner); }

CFormPrescription::CFormPrescription(QWidget *parent)
    : CFormPrescription(ModuleContext(), parent)
{
}

// Builds the fixed layout, then connects the two lists, and fills them last. ShowPatient writes
// into the name fields and both lists, so it has to stay at the end.
CFormPrescription::CFormPrescription(const StoreContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setWindowTitle(QStringLiteral("处方管理"));
    StoreListGrid::PaintForm(this);
    (new QLabel(QStringLiteral("姓  名"), this))->setGeometry(20, 14, 50, 20);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edit1101"));
    m_name->setGeometry(72, 12, 120, 22);
    (new QLabel(QStringLiteral("病历号"), this))->setGeometry(212, 14, 50, 20);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("edit2057"));
    m_number->setGeometry(264, 12, 120, 22);
    // Both fields only display the selected patient; ShowPatient fills them.
    m_name->setEnabled(false);
    m_number->setEnabled(false);
    const struct {
        int id;
        const char *text;
        void (CFormPrescription::*handler)();
    } buttons[] = {
        {1182, "新处方", &CFormPrescription::OnNew},     {1183, "删 除", &CFormPrescription::OnDelete},
        {1180, "收 费", &CFormPrescription::OnCharge},   {1181, "领 药", &CFormPrescription::OnDispense},
        {1116, "打 印", &CFormPrescription::OnPrint},
    };
    // Buttons are 80 wide with a gap of 10, so the five stand at 20, 110, 200, 290 and 380.
    int x = 20;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QStringLiteral("button%1").arg(b.id));
        button->setGeometry(x, 44, 80, 26);
        x += 90;
        connect(button, &QPushButton::clicked, this, b.handler);
    }
    (new QLabel(QStringLiteral("处方明细列表"), this))->setGeometry(20, 76, 200, 18);
    (new QLabel(QStringLiteral("处方列表，双击任意一条可以进行修改"), this))->setGeometry(20, 290, 300, 18);
    m_lines = StoreListGrid::Create(this, 2001, kPrescriptionLineColumns, false);
    // The grid as a whole allows editing; which cells really open is decided per row in ShowLines.
    m_lines->SetEditable(true);
    for (const int col : {kPrescriptionPrice, kPrescriptionQuantity})
        m_lines->SetColumnAmountRule(col, StoreFormat::NumberRule());
    // The limit is taken from the database column, so that a typed usage is no longer than what
    // can be stored.
    m_lines->SetColumnMaxLength(kUsage, CColumnLimits::MaxLengthOnBus(m_context.busSend, QStringLiteral("prescription_detail"),
                                                                      QStringLiteral("HowUse")));
    m_lines->setGeometry(QRect(QPoint(20, 95), QPoint(660, 280)));
    m_prescriptions = StoreListGrid::Create(this, 3000, kPrescriptionColumns, false);
    m_prescriptions->setGeometry(QRect(QPoint(20, 310), QPoint(660, 560)));
    // resizeEvent uses the prescription list, so the resize comes after that list has been
    // created.
    resize(690, 580);
    // Selecting a row shows its lines, and a double click opens the prescription for change. Both
    // pass the grid row, where 0 is the header.
    connect(m_prescriptions, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_SELCHANGED)
            ShowLines(nm.iRow);
        else if (nm.code == NM_DBLCLK)
            OnChange(nm.iRow);
    });
    connect(m_lines, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_ENDLABELEDIT)
            OnLineEdited(nm.iRow, nm.iColumn);
    });
    // The usage names are read once for each view and offered by the combo cells that ShowLines
    // creates.
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(m_context.busSend, kPrescriptionUsageTermClass, &terms);
    for (const TERM_ITEM *term : terms)
        m_usageOptions << term->name;
    ShowPatient();
}

// Only the lower right corner of the prescription list follows the window; the line list keeps its
// size. At 690 by 580 the corner lies at 680,570. In a window 200 high the minimum holds instead:
// with the top at 310 the bottom stays at 370.
void CFormPrescription::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect r = m_prescriptions->geometry();
    m_prescriptions->setGeometry(QRect(r.topLeft(), QPoint(std::max(r.left() + 100, width() - 10), std::max(r.top() + 60, height() - 10))));
}

// The row picked before belongs to the list shown before: it goes with it,
// so that nothing prints another patient's row. The rows are read on a
// worker: a held table leaves the window alive, and the rows of a patient
// switched away from meanwhile are dropped.
void CFormPrescription::ShowPatient()
{
    m_selectedRow = -1;
    m_lines->DeleteNonFixedRows();
    m_prescriptions->DeleteNonFixedRows();
    m_lines->Refresh();
    m_prescriptions->Refresh();
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_context.busSend, &patient, false)) {
        m_read.Read(QString(), [](const QString &) { return CBackgroundRead::Apply(); });   // drops one under way
        m_name->clear();
        m_number->clear();
        return;
    }
    m_name->setText(patient.name);
    QString number;
    BusSend<PM_PATIENT_GET_CURRENT_NUMBER>(m_context.busSend, 0, &number);
    m_number->setText(number);
    // The outer function runs on the worker, so it gets its own copy of the bus pointer and
    // touches no member of the view. Only the function it returns writes to the lists.
    const PFN_BUS_SEND busSend = m_context.busSend;
    m_read.Read(patient.id, [this, busSend](const QString &patientId) -> CBackgroundRead::Apply {
        QList<PrescriptionQueries::Prescription> prescriptions;
        // A failed read hands back nothing to apply, and the list stays empty as it was cleared
        // above.
        if (!PrescriptionQueries::OfPatient(busSend, patientId, &prescriptions))
            return {};
        // The rows are captured by value, because the worker's own list is gone when this function
        // runs.
        return [this, prescriptions] {
            // A row announced while the read ran is in what was read.
            m_selectedRow = -1;
            m_lines->DeleteNonFixedRows();
            m_prescriptions->DeleteNonFixedRows();
            for (const PrescriptionQueries::Prescription &p : prescriptions)
                WriteRow(-1, p);
            m_lines->Refresh();
            m_prescriptions->Refresh();
        };
    });
}

// A negative row appends, any other is rewritten in place, so the result of FindRow can be passed
// straight in. Besides the texts it stores the hidden values that the commands and OnNetRecord
// rely on; a row filled by other means would lack them.
int CFormPrescription::WriteRow(int row, const PrescriptionQueries::Prescription &p)
{
    if (row < 0)
        row = StoreListGrid::AppendRow(m_prescriptions, {}, 20);
    // The number is padded to six digits, 42 becoming 000042, and longer numbers are not cut. The
    // paid text says no more than that a receipt exists; whether it is paid is asked of
    // PM_CHARGE_IS_PAID when a command needs it.
    const QString texts[] = {QString::asprintf("%06d", p.number),
                             p.date,
                             GetWorkerName(m_context.busSend, p.doctor),
                             p.receipt.isEmpty() ? QStringLiteral("未缴费") : QStringLiteral("已缴费/划价"),
                             p.given ? QStringLiteral("已领药") : QStringLiteral("未领药"),
                             p.note};
    for (int col = 0; col < int(std::size(texts)); ++col)
        m_prescriptions->SetItemText(row, col, texts[col]);
    m_prescriptions->SetCellName(row, kPrescriptionNumber, p.id);
    // An empty receipt id means not billed. OnCharge, OnDispense and OnDelete decide by this value
    // and not by the visible text, so both must change together.
    m_prescriptions->SetCellName(row, kPrescriptionDate, p.receipt);
    m_prescriptions->SetItemData(row, kGiven, p.given ? 1 : 0);
    int mayChange = 0;
    // Two conditions have to hold: the general right to change, and the staff rule for this doctor
    // and date. The answer starts at 0, so a question nobody answers leaves the row locked.
    if (CheckRight(m_context.busSend, kRightChange, false)) {
        // The stamp only points into these two arrays, so they need names and must live until the
        // message has been sent.
        const QByteArray owner = p.doctor.toUtf8();
        const QByteArray date = p.date.toUtf8();
        const RECORD_STAMP stamp{owner.constData(), date.constData()};
        int32_t answer = 0;
        BusSend<PM_STAFF_CAN_MODIFY>(m_context.busSend, &stamp, &answer);
        mayChange = answer != 0 ? 1 : 0;
    }
    m_prescriptions->SetItemData(row, kPrescriptionDate, mayChange);
    return row;
}

// Rows count from 1 because row 0 is the header.
int CFormPrescription::FindRow(const QString &id) const
{
    for (int row = 1; row < m_prescriptions->GetRowCount(); ++row) {
        if (m_prescriptions->GetCellName(row, kPrescriptionNumber) == id)
            return row;
    }
    return -1;
}

// Reads the answer WriteRow stored, so it is as old as the last writing of the row. Any value
// other than 1 means no.
bool CFormPrescription::MayChange(int row) const { return m_prescriptions->GetItemData(row, kPrescriptionDate) == 1; }

// Makes the row the one OnPrint prints and loads its lines. A row of 0 or below is remembered as
// well, which makes OnPrint ask for a selection.
void CFormPrescription::ShowLines(int row)
{
    m_selectedRow = row;
    if (row <= 0)
        return;
    const QString id = m_prescriptions->GetCellName(row, kPrescriptionNumber);
    if (id.isEmpty()) {
        m_selectedRow = -1;
        return;
    }
    QList<PrescriptionQueries::Line> lines;
    if (!PrescriptionQueries::LinesOf(m_context.busSend, id, &lines))
        return;
    const bool mayChange = MayChange(row);
    m_lines->DeleteNonFixedRows();
    for (const PrescriptionQueries::Line &line : lines) {
        const int r = StoreListGrid::AppendRow(m_lines, {line.name, line.package, line.size, line.unit, StoreFormat::FormatMoney(line.price),
                                                         StoreFormat::FormatQuantity(m_context.busSend, line.quantity), line.howUse});
        // The line id is what OnLineEdited saves by; resid and type are what OnCharge builds its
        // items from.
        m_lines->SetCellName(r, kPrescriptionName, line.id);
        m_lines->SetCellName(r, kPrescriptionBrand, line.resid);
        m_lines->SetItemData(r, kPrescriptionBrand, line.type);
        // The whole row is locked first, then the usage cell alone is opened again if the
        // prescription may be changed. Setting and clearing the single bit leaves the other state
        // bits of a cell as they were.
        for (int col = 0; col < m_lines->GetColumnCount(); ++col)
            m_lines->SetItemState(r, col, m_lines->GetItemState(r, col) | GVIS_READONLY);
        if (mayChange) {
            m_lines->SetCellType<CGridCellCombo>(r, kUsage)->SetOptions(m_usageOptions);
            m_lines->SetItemState(r, kUsage, m_lines->GetItemState(r, kUsage) & ~GVIS_READONLY);
        }
    }
    m_lines->Refresh();
}

// The grid already shows the new text when this runs, so success needs no further drawing, while a
// failure has to put the stored text back.
void CFormPrescription::OnLineEdited(int row, int col)
{
    if (row <= 0 || (col != kUsage && col != kPrescriptionQuantity))
        return;
    const QString lineId = m_lines->GetCellName(row, kPrescriptionName);
    const std::optional<double> quantity = m_lines->GetItemAmount(row, kPrescriptionQuantity);
    const QString usage = m_lines->GetItemText(row, col);
    // An unreadable quantity ends here before anything is sent, and the dereference below depends
    // on it. A usage edit goes on, since it does not need the quantity.
    if (col != kUsage && !quantity) {
        ShowMessageBox(QStringLiteral("保存不正确"), QString());
        return;
    }
    // The list stays painted while the change waits for the server; the
    // grid told the edit once its editor had closed.
    CSaveWait wait(this, m_context.busSend);
    if (wait.Run([&] {
            return col == kUsage ? PrescriptionQueries::SetUsage(m_context.busSend, lineId, usage)
                                 : PrescriptionQueries::SetQuantity(m_context.busSend, lineId, *quantity);
        }))
        return;
    ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QStringLiteral("保存不正确"), QString());
    // The row parameter counts in the line list; what is reloaded is the prescription, whose row
    // is m_selectedRow.
    ShowLines(m_selectedRow);   // the lines as stored
}

// With a runner set, Setup is called here, and its failure counts as a rejected dialog; without
// one the dialog runs modally through exec.
int CFormPrescription::RunDialog(CDlg_Store_Operate &dialog)
{
    if (PrescriptionRunner())
        return dialog.Setup() ? PrescriptionRunner()(dialog) : QDialog::Rejected;
    return dialog.exec();
}

// Passes no id, which sets it apart from OnChange. The outcome is not used: a stored prescription
// enters the list through NET_PRESCRIPTION_ADDED in OnNetRecord.
void CFormPrescription::OnNew()
{
    CDlg_Store_Operate dialog(m_context, STOCK_OP_PRESCRIPTION, nullptr, nullptr, nullptr, this);
    RunDialog(dialog);
}

void CFormPrescription::OnChange(int row)
{
    if (row <= 0)
        return;
    if (!MayChange(row)) {
        ShowMessageBox(QStringLiteral("您无权修改该处方！"), QString());
        return;
    }
    // The dialog receives a bare pointer, so the bytes are declared before it and outlive it.
    const QByteArray id = m_prescriptions->GetCellName(row, kPrescriptionNumber).toUtf8();
    CDlg_Store_Operate dialog(m_context, STOCK_OP_PRESCRIPTION, id.constData(), nullptr, nullptr, this);
    // Only the lines are reloaded here; the row's own texts are rewritten by OnNetRecord on
    // NET_PRESCRIPTION_CHANGED.
    if (RunDialog(dialog) == QDialog::Accepted)
        ShowLines(row);
}

// Three cases follow from the receipt. Without one the request carries the lines as new items;
// with an unpaid one it carries the receipt id and an empty item list; with a paid one nothing is
// opened.
void CFormPrescription::OnCharge()
{
    const int row = m_prescriptions->FocusRow();
    if (row < 1) {
        ShowMessageBox(QStringLiteral("请选中一条处方后，再进行操作！"), QString());
        return;
    }
    const QString id = m_prescriptions->GetCellName(row, kPrescriptionNumber);
    if (id.isEmpty())
        return;
    // The header counts as a row, so fewer than 2 means that no line is shown.
    if (m_lines->GetRowCount() < 2) {
        ShowMessageBox(QStringLiteral("请添加处方内容后，再进行操作！"), QString());
        return;
    }
    const QByteArray receipt = m_prescriptions->GetCellName(row, kPrescriptionDate).toUtf8();
    if (!receipt.isEmpty()) {
        // Starts as false, so without an answer the request is still opened; OnDispense starts
        // from true.
        bool paid = false;
        BusSend<PM_CHARGE_IS_PAID>(m_context.busSend, receipt.constData(), &paid);
        if (paid) {
            ShowMessageBox(QStringLiteral("该处方已经付费!"), QString());
            return;
        }
    }
    // The stored prescription is read because the request needs the ids of patient and doctor,
    // while the list shows only the doctor's name.
    PrescriptionQueries::Prescription stored;
    if (!PrescriptionQueries::Find(m_context.busSend, id, &stored)) {
        ShowMessageBox(QStringLiteral("请选中一条处方后，再进行操作！"), QString());
        return;
    }
    // The request holds pointers into these arrays and into receipt, so they have to live until it
    // is sent at the end.
    const QByteArray source = id.toUtf8(), patient = stored.patient.toUtf8(), doctor = stored.doctor.toUtf8();
    const CHARGE_REQUEST request{source.constData(), receipt.constData(), patient.constData(), doctor.constData()};
    CHARGE_REQUEST_LIST items;
    if (receipt.isEmpty()) {
        for (int r = 1; r < m_lines->GetRowCount(); ++r) {
            CHARGE_REQUEST_ITEM item;
            item.name = m_lines->GetItemText(r, kPrescriptionName);
            item.category = QStringLiteral("0");
            // A price or quantity that cannot be read counts as 0, and so does the amount then.
            // Otherwise 12.5 times 3 gives 37.5.
            item.price = m_lines->GetItemAmount(r, kPrescriptionPrice).value_or(0);
            item.unit = m_lines->GetItemText(r, kPrescriptionUnit);
            item.quantity = m_lines->GetItemAmount(r, kPrescriptionQuantity).value_or(0);
            item.amount = item.price * item.quantity;
            // Other line types leave stdid empty, as their resid is no charge standard.
            if (m_lines->GetItemData(r, kPrescriptionBrand) == kChargeStandardLine)
                item.stdid = m_lines->GetCellName(r, kPrescriptionBrand);
            items.push_back(item);
        }
    }
    BusSend<PM_CHARGE_OPEN_REQUEST>(m_context.busSend, &request, &items);
}

void CFormPrescription::OnDispense()
{
    const int row = m_prescriptions->FocusRow();
    if (row < 1 || m_prescriptions->GetCellName(row, kPrescriptionNumber).isEmpty())
        return;
    const QByteArray receipt = m_prescriptions->GetCellName(row, kPrescriptionDate).toUtf8();
    bool paid = true;   // no charge module answering: taken as paid
    if (!receipt.isEmpty())
        BusSend<PM_CHARGE_IS_PAID>(m_context.busSend, receipt.constData(), &paid);
    // The empty receipt needs its own test: nobody was asked in that case, and paid still holds
    // its starting value of true.
    if (receipt.isEmpty() || !paid) {
        ShowMessageBox(QStringLiteral("该处方尚未付费！"), QString());
        return;
    }
    // This flag comes from the list; WriteRow sets it, and OnNetRecord sets it again on
    // NET_PRESCRIPTION_DISPENSED.
    if (m_prescriptions->GetItemData(row, kGiven) == 1) {
        ShowMessageBox(QStringLiteral("该处方已领药！"), QString());
        return;
    }
    const QByteArray id = m_prescriptions->GetCellName(row, kPrescriptionNumber).toUtf8();
    CDlg_Store_Operate dialog(m_context, STOCK_OP_OUT, id.constData(), nullptr, nullptr, this);
    RunDialog(dialog);
}

// The checks up to the deletion use what the list knows and spare a trip to the server. The list
// may be behind, so PrescriptionQueries::Delete can still answer Given or Billed, and the same
// messages appear again below.
void CFormPrescription::OnDelete()
{
    const int row = m_prescriptions->FocusRow();
    if (row < 1)
        return;
    const QString id = m_prescriptions->GetCellName(row, kPrescriptionNumber);
    if (!AskYesNo(QStringLiteral("确实要删除处方记录 ") + m_prescriptions->GetItemText(row, kPrescriptionNumber) + QStringLiteral(" ?"),
                  QStringLiteral("处方删除提示")))
        return;
    if (!MayChange(row)) {
        ShowMessageBox(QStringLiteral("您无权修改该处方！"), QString());
        return;
    }
    if (m_prescriptions->GetItemData(row, kGiven) == 1) {
        ShowMessageBox(QStringLiteral("该处方已领药，不能删除！"), QString());
        return;
    }
    if (!m_prescriptions->GetCellName(row, kPrescriptionDate).isEmpty()) {
        ShowMessageBox(QStringLiteral("已缴费或划价，不能删除！"), QString());
        return;
    }
    QString smallStore;
    BusSend<PM_SETTING_GET>(m_context.busSend, "UseSmallInPres", &smallStore);
    using Result = PrescriptionQueries::DeleteResult;
    // Only the exact text 1 switches this on; a missing setting leaves it off.
    const bool withUses = smallStore == QLatin1String("1");
    PATIENT_ID_NAME patient;
    // The patient is needed only for the name in the log note.
    GetSelectedPatient(m_context.busSend, &patient, true);
    const QString note =
        QStringLiteral("删除患者处方：%1,日期：%2").arg(patient.name, m_prescriptions->GetItemText(row, kPrescriptionDate));
    // The list stays painted while the deletion waits for the server.
    CSaveWait wait(this, m_context.busSend);
    switch (wait.RunFor<Result>([&] { return PrescriptionQueries::Delete(m_context.busSend, id, withUses, note); },
                                {Result::Failed, Result::NoConnection})) {
    case PrescriptionQueries::DeleteResult::NoConnection:
        ShowMessageBox(wait.FailureText(), QString());
        return;
    case PrescriptionQueries::DeleteResult::Given:
        ShowMessageBox(QStringLiteral("该处方已领药，不能删除！"), QString());
        return;
    case PrescriptionQueries::DeleteResult::Billed:
        ShowMessageBox(QStringLiteral("已缴费或划价，不能删除！"), QString());
        return;
    // A server in trouble gets the wait's own text, any other failure the general message.
    case PrescriptionQueries::DeleteResult::Failed:
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QStringLiteral("操作不成功！"), QString());
        return;
    case PrescriptionQueries::DeleteResult::Deleted:
        break;
    }
    ShowMessageBox(QStringLiteral("操作成功！"), QString());
    // The row is not removed here; OnNetRecord does that when it gets NET_PRESCRIPTION_DELETED.
    SendPrescriptionRecord(m_context.busSend, NET_PRESCRIPTION_DELETED, id);
}

// Brings the shown list up to date with one announced change. Cases that changed something leave
// the switch by break and reach the Refresh at the end; those with nothing to do return. What the
// payload's id names depends on the code: a prescription, or a receipt when one is voided.
void CFormPrescription::OnNetRecord(const NET_RECORD &record, bool echo)
{
    const uint16_t code = NetEventCode(record.flags);
    const QString id = StoreNetRecords::PayloadText(record);
    // The list is being read, perhaps from before this change: it is read
    // again, this change with it.
    static const uint16_t kListChanges[] = {NET_PRESCRIPTION_DELETED, NET_PRESCRIPTION_ADDED, NET_PRESCRIPTION_CHANGED,
                                            NET_CHARGE_PRESCRIPTION_BILLED, NET_PRESCRIPTION_DISPENSED,
                                            NET_CHARGE_RECEIPT_VOIDED};
    // A list change handled by the switch belongs in kListChanges too; otherwise rows read before
    // it could replace its effect.
    if (m_read.Busy() && std::find(std::begin(kListChanges), std::end(kListChanges), code) != std::end(kListChanges)) {
        ShowPatient();
        return;
    }
    switch (code) {
    case NET_PRESCRIPTION_DELETED: {
        const int row = FindRow(id);
        if (row < 0)
            return;
        // The lines on display belonged to the deleted row, so they go with it and nothing is left
        // selected for printing.
        if (row == m_selectedRow || row == m_prescriptions->FocusRow()) {
            m_lines->DeleteNonFixedRows();
            m_selectedRow = -1;
        } else if (row < m_selectedRow) {
            // Rows below the deleted one move up by one: with row 5 selected and row 3 deleted,
            // the selection becomes 4.
            --m_selectedRow;
        }
        m_prescriptions->DeleteRow(row);
        break;
    }
    case NET_PRESCRIPTION_ADDED:
    case NET_PRESCRIPTION_CHANGED: {
        const int row = FindRow(id);
        // A change to a row not listed is ignored, whereas an added prescription goes on with row
        // -1, which makes WriteRow append it.
        if (code == NET_PRESCRIPTION_CHANGED && row < 0)
            return;
        PATIENT_ID_NAME patient;
        PrescriptionQueries::Prescription p;
        // Asking for the id together with the selected patient keeps prescriptions of other
        // patients out of this list.
        if (!GetSelectedPatient(m_context.busSend, &patient, false)
            || !PrescriptionQueries::FindOfPatient(m_context.busSend, patient.id, id, &p))
            return;
        WriteRow(row, p);   // an echo of a row already listed rewrites it
        break;
    }
    case NET_CHARGE_PRESCRIPTION_BILLED: {
        // A record that is no echo is ignored, as is one too short to hold anything after its
        // first id field.
        if (!echo || record.len <= NET_ID_FIELD_SIZE)
            return;
        // The payload holds two ids: the receipt in the first NET_ID_FIELD_SIZE bytes and the
        // prescription after it.
        const int row = FindRow(StoreNetRecords::PayloadText(record, NET_ID_FIELD_SIZE));
        if (row < 0)
            return;
        m_prescriptions->SetCellName(row, kPrescriptionDate, StoreNetRecords::PayloadText(record, 0, NET_ID_FIELD_SIZE));
        m_prescriptions->SetItemText(row, kPaid, QStringLiteral("已缴费/划价"));
        break;
    }
    case NET_PRESCRIPTION_DISPENSED: {
        const int row = FindRow(id);
        if (row < 0)
            return;
        m_prescriptions->SetItemText(row, kGiven, QStringLiteral("已领药"));
        // OnDispense and OnDelete test this value and not the text, so both are set.
        m_prescriptions->SetItemData(row, kGiven, 1);
        break;
    }
    case NET_CHARGE_RECEIPT_VOIDED:
        if (id.isEmpty())
            return;
        // The loop does not stop at the first match, because several rows can carry the same
        // receipt. With the id cleared, OnCharge treats such a row as unbilled and sends its lines
        // again.
        for (int row = 1; row < m_prescriptions->GetRowCount(); ++row) {
            if (m_prescriptions->GetCellName(row, kPrescriptionDate) == id) {
                m_prescriptions->SetCellName(row, kPrescriptionDate, QString());
                m_prescriptions->SetItemText(row, kPaid, QStringLiteral("未缴费"));
            }
        }
        break;
    default:
        return;
    }
    m_prescriptions->Refresh();
}

// Prints what the lists show: the header comes from the selected row and the lines from the line
// list; only the patient's details are read anew. The data goes into a new XML file, which is then
// handed to the print module.
void CFormPrescription::OnPrint()
{
    // The upper bound guards against a selection beyond the present end of the list.
    if (m_selectedRow <= 0 || m_selectedRow >= m_prescriptions->GetRowCount()) {
        ShowMessageBox(QStringLiteral("请至少选中一条处方，进行打印！"), QString());
        return;
    }
    PATIENT_ID_NAME current;
    if (!GetSelectedPatient(m_context.busSend, &current, true))
        return;
    CXmlDomOpt doc;
    QString path;
    BusSend<PM_PRINT_NEW_DATA_FILE>(m_context.busSend, &doc, &path);
    // Without a path the document is not searched at all, and the null node ends the printing just
    // as a missing Project node does.
    const XmlNode project = path.isEmpty() ? XmlNode() : doc.FindChild(doc.GetRoot(), QStringLiteral("Project"));
    if (project.isNull())
        return;
    PrescriptionQueries::PrintedPatient patient;
    if (!PrescriptionQueries::PatientForPrint(m_context.busSend, current.id, &patient))
        return;
    // The override stays until it is restored, so a return added between here and the restore has
    // to undo it first.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto var = [&doc, &project](const char *name, const QString &value) {
        doc.SetTextKeepBlanks(doc.AddChild(project, QString::fromUtf8(name)), value);
    };
    // A text that is not a plain number gives 0, and the age is then left blank.
    const int year = patient.birthday.toInt();
    const QDate today = QDate::currentDate();
    var("Date", Dashed(m_prescriptions->GetItemText(m_selectedRow, kPrescriptionDate)));
    var("Name", patient.name);
    var("BillNo", m_prescriptions->GetItemText(m_selectedRow, kPrescriptionNumber));
    var("PatientNo", patient.number);
    var("BillMan", m_prescriptions->GetItemText(m_selectedRow, kDoctor));
    var("Sex", patient.sex);
    var("Birthdaydate", Dashed(patient.birthdaydate));
    var("Address", patient.address);
    var("Phone", patient.phone.isEmpty() ? patient.mobile : patient.phone + QLatin1Char(',') + patient.mobile);
    // The year of birth counts as the first, so someone born in 1990 is 26 in 2015, whatever the
    // month.
    var("Age", year != 0 && today.isValid() ? QString::number(today.year() + 1 - year) : QString());
    const XmlNode report = doc.AddChild(project, QStringLiteral("Report"));
    doc.SetNodeAttributes(report, QStringLiteral("id=处方明细"));
    const XmlNode recordNode = doc.AddChild(report, QStringLiteral("Record"));
    double fee = 0;
    for (int r = 1; r < m_lines->GetRowCount(); ++r) {
        const XmlNode rs = doc.AddChild(recordNode, QStringLiteral("Rs"));
        // Each line gets its row number as alias, starting with 1; the bar separates the two
        // attributes.
        doc.SetNodeAttributes(rs, QStringLiteral("alias=%1|copy-alias=处方明细").arg(r));
        // The five texts go in with one arg call, so a percent sign followed by a digit in a name
        // or usage is not taken for a place to fill. A line reads like: A 10mg X 2box daily.
        doc.SetTextKeepBlanks(doc.AddChild(rs, QStringLiteral("F1")),
                              QStringLiteral("%1 %2 X %3%4 %5")
                                  .arg(m_lines->GetItemText(r, kPrescriptionName), m_lines->GetItemText(r, kPrescriptionSize),
                                       m_lines->GetItemText(r, kPrescriptionQuantity), m_lines->GetItemText(r, kPrescriptionUnit),
                                       m_lines->GetItemText(r, kUsage)));
        // The total is summed from the amounts shown, with unreadable ones as 0: 12.50 times 2
        // plus 3.00 times 1 prints as 28.00.
        fee += m_lines->GetItemAmount(r, kPrescriptionPrice).value_or(0) * m_lines->GetItemAmount(r, kPrescriptionQuantity).value_or(0);
    }
    var("Fee", QString::asprintf("%.2f", fee));
    const bool saved = doc.SaveFile();
    QApplication::restoreOverrideCursor();
    // The cursor is already restored at this point. A file that could not be saved completely is
    // removed and no print job is sent.
    if (!saved) {
        QFile::remove(path);
        return;
    }
    PRINT_JOB job{path, QString::fromUtf8(kPrintKind)};
    BusSend<PM_PRINT_DOCUMENT>(m_context.busSend, &job, 0);
}
