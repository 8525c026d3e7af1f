// The editing side of the order view: a new order and its number, the
// choices that depend on each other, the fee, saving and deleting.
#include "cformtaskinfo.h"

#include "labamounts.h"
#include "labcatalogue.h"
#include "labchoices.h"
#include "labsettings.h"
#include "labstore.h"
#include "ordernotice.h"
#include "orderfee.h"
#include "orderstore.h"
#include "restorationgrid.h"
#include "cdlgaddotheritem.h"
#include "tasktermrecord.h"

#include "amountvalidator.h"
#include "checkright.h"
#include "gridcellcombo.h"
#include "gridctrl.h"
#include "formatamount.h"
#include "hostnow.h"
#include "messagebox.h"
#include "patientlock.h"
#include "savewait.h"
#include "selectedpatient.h"
#include "systemtexts.h"
#include "trevassa.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimeEdit>

namespace {

constexpr int kEditorRightModify = 987;
constexpr int kEditorRightAdd = 943;
constexpr int kEditorRightDelete = 944;
constexpr int kEditorRightFee = 947;

const char kAutoNumberText[] = "自动编号";
const char kAddInCatalogue[] = "请在“加工产品管理”中添加";
const char kNoOrderTypes[] = "还没有订单类型：请在“加工产品管理”中添加订单类型及其修复体，本加工单已打开时列表随即更新。";
const char kNoProducts[] = "该订单类型还没有修复体：请在“加工产品管理”中为它添加修复体，本加工单已打开时列表随即更新。";

// Tries the three kinds of editor in turn. A null widget or one of another kind gives an empty
// string, since qobject_cast then yields null each time. For a combo box this is the text shown,
// not the id behind it; ChosenId serves where the id is stored.
QString EditorText(QWidget *widget)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        return plain->toPlainText();
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return box->currentText();
    return {};
}

} // namespace

void CFormTaskInfo::NewOrder()
{
    // m_order is cleared only after unsaved changes are settled, the right to add is held and a
    // patient is selected, so a refusal at any of these points leaves the order shown in place.
    if (!ConfirmSave() || !CheckRight(m_busSend, kEditorRightAdd, true))
        return;
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, true))
        return;
    m_order.Clear();
    m_order.ForgetLoaded();
    m_order.SetPatient(patient.id);
    m_order.SetPatName(patient.name);
    m_editable = true;
    m_feeTyped = false;
    EnableEditor(true);
    m_steps->SetRowCount(1);
    m_steps->Refresh();
    // While m_loading is set, OnFieldChanged returns at once, so filling the controls below
    // neither computes a fee nor counts as an edit. It is dropped again before SetModified(true),
    // which marks the new order as unsaved on purpose.
    m_loading = true;
    const LabSettings &settings = TaskSettings();
    const QDateTime now = HostNow(m_busSend);
    // With automatic numbering nothing is proposed and the box shows a fixed text instead, which
    // TakeEditorFields does not store. Otherwise the proposal is kept in m_proposedNumber, so that
    // the save receives it beside whatever number the user left in the box.
    m_proposedNumber = settings.bAutoNumber ? QString() : OrderStore::ProposeNumber(m_busSend, settings.nCustomNumber, now);
    static_cast<QLineEdit *>(Control(2196))->setText(settings.bAutoNumber ? QString::fromUtf8(kAutoNumberText) : m_proposedNumber);
    static_cast<QDateEdit *>(Control(2003))->setDate(now.date());
    static_cast<QTimeEdit *>(Control(2008))->setTime(now.time());
    // Seven days and 59 minutes ahead, for both the finish and the try-in pair: begun on a Monday
    // at 09:30, the order gets the next Monday at 10:29. From 23:01 on, the minutes carry the date
    // one day further.
    const QDateTime later = now.addDays(7).addSecs(59 * 60);
    for (const auto &[dateId, timeId] : {std::pair{2005, 2012}, std::pair{2004, 2011}}) {
        static_cast<QDateEdit *>(Control(dateId))->setDate(later.date());
        static_cast<QTimeEdit *>(Control(timeId))->setTime(later.time());
        UpdateDateLabel(dateId);
    }
    {
        QTabBar *tabs = Tabs(2035);
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(-1);
    }
    // The lab has to be chosen before FillOrderTypes runs, because the types are listed for the
    // lab chosen, and the products in turn for the type.
    Combo(2042)->setCurrentIndex(0);
    FillOrderTypes();
    const QString lastDoctor = SelectedPatientLastDoctor(m_busSend);
    // The patient's last doctor is preselected only while the list still offers that id. Otherwise
    // the empty id is passed, and CheckChoices asks for a doctor if none is chosen by the time of
    // saving.
    SelectById(1105, Combo(1105)->findData(lastDoctor) >= 0 ? lastDoctor : QString());
    m_loading = false;
    // The same right decides request.writeFee in SaveOrder, so a user who cannot type a fee does
    // not have one written either.
    static_cast<QLineEdit *>(Control(2192))->setReadOnly(!CheckRight(m_busSend, kEditorRightFee, false));
    SetModified(true);
}

void CFormTaskInfo::OnFieldChanged(int controlId)
{
    if (m_loading || !m_mayEdit)
        return;
    const int state = m_order.GetClearState();
    // Choosing a product (1065) recalculates even over a typed fee, while a new quantity (2194)
    // does so only if the fee was not typed. With a typed fee of 500, going from 2 to 3 teeth
    // keeps 500. Clear states 1 and 2, or lacking the fee right, leave the fee alone in both
    // cases, yet the order is still marked modified.
    if ((controlId == 1065 || (controlId == 2194 && !m_feeTyped)) && state != 1 && state != 2
        && CheckRight(m_busSend, kEditorRightFee, false))
        RecalcFee();
    SetModified(true);
}

// The quantities as the shared parser reads them; one it refuses counts 0
// here and refuses the save.
double CFormTaskInfo::TypedQuantity()
{
    auto *edit = static_cast<QLineEdit *>(Control(2194));
    return ParseAmount(EditorText(edit), CAmountValidator::RuleOf(edit)).value_or(0);
}

// Replaces whatever the fee box holds, so callers decide beforehand whether a typed fee may go.
// The restorations are first priced alone, with no product and quantity 0, and kept in
// m_restorationsFee: RecalcFeeWhileOpen needs that share later to adjust a typed fee by the
// difference.
void CFormTaskInfo::RecalcFee()
{
    const double quantity = TypedQuantity();
    const auto parts = RestorationGrid::FeeParts(m_restorations);
    m_restorationsFee = OrderFee::Compute(QString(), 0, parts);
    ShowFeeAmount(OrderFee::Compute(ChosenId(1065), quantity, parts));
}

void CFormTaskInfo::ShowFeeAmount(double fee)
{
    auto *box = static_cast<QLineEdit *>(Control(2192));
    // The box's signals are blocked so that an amount set by the program does not reach the
    // handlers that react to a change of the fee.
    const QSignalBlocker quiet(box);
    box->setText(FormatAmount(fee));
}

// The type and product chosen stay while the lab chosen still offers them.
void CFormTaskInfo::OnLabChanged()
{
    // Control id 0 matches no fee rule in OnFieldChanged, so changing the lab marks the order
    // modified without recalculating at this point.
    OnFieldChanged(0);
    if (Combo(2042)->currentIndex() < 0)
        return;
    // Both ids are read before the lists are refilled, since the refill replaces the entries they
    // come from.
    const QString type = ChosenId(1066), product = ChosenId(1065);
    FillOrderTypes();
    if (type.isEmpty() || Combo(1066)->findData(type) < 0)
        return;
    // The type goes first because the product list belongs to the type chosen; selecting the
    // product earlier would search the list of another type.
    SelectById(1066, type);
    SelectById(1065, product);
}

// An empty list says where its entries are added.
void CFormTaskInfo::FillOrderTypes()
{
    LabChoices::FillOrderTypes(Combo(1066), ChosenId(2042));
    Combo(1066)->setPlaceholderText(Combo(1066)->count() == 0 ? QString::fromUtf8(kAddInCatalogue) : QString());
    FillProducts();
}

void CFormTaskInfo::FillProducts()
{
    LabChoices::FillProducts(Combo(1065), ChosenId(1066));
    // The hint appears only when a type is chosen and has no products. Without a type the product
    // list is empty merely because the choice is still to be made.
    const bool none = Combo(1065)->count() == 0 && !ChosenId(1066).isEmpty();
    Combo(1065)->setPlaceholderText(none ? QString::fromUtf8(kAddInCatalogue) : QString());
}

// 加工产品管理 changed the catalogue, here or at another desk: an order being
// edited offers what it holds now, its choices kept while still offered.
void CFormTaskInfo::RefreshCatalogueChoices()
{
    // An order that is locked, or has no lab chosen, keeps its lists untouched.
    if (!m_editable || !Combo(1066)->isEnabled() || Combo(2042)->currentIndex() < 0)
        return;
    // The earlier value is put back at the end instead of false, so a catalogue change arriving
    // during a load does not end the loading state too early. Meanwhile the refill does not count
    // as an edit by the user.
    const bool loading = m_loading;
    m_loading = true;
    const QString type = ChosenId(1066), product = ChosenId(1065);
    FillOrderTypes();
    if (!type.isEmpty() && Combo(1066)->findData(type) >= 0) {
        SelectById(1066, type);
        SelectById(1065, product);
    }
    m_loading = loading;
}

void CFormTaskInfo::OnProductChanged()
{
    // Cleared before OnFieldChanged, so that the fee follows the new product and later changes of
    // quantity go on recalculating it.
    m_feeTyped = false;
    // The product's period replaces the text in 2198, which is saved as pos3 and printed on the
    // warranty card. If the catalogue does not know the id, the text stays as it was.
    if (CTaskTermRecord *product = LabCatalogue::FindTaskTerm(ChosenId(1065)))
        static_cast<QLineEdit *>(Control(2198))->setText(product->GetPeriod());
    OnFieldChanged(1065);
}

void CFormTaskInfo::OnTeethChanged(const TREVASSA_NOTIFY &notify)
{
    // The number reported with the selection overwrites the quantity, also one typed by hand, and
    // is written without decimals: 3 becomes "3". Other notices of the tooth picker are ignored
    // here.
    if (notify.code == CTrevassa::SelectionChanged)
        static_cast<QLineEdit *>(Control(2194))->setText(QString::asprintf("%d", int(notify.value)));
}

// The four choices every order needs, in the order the user is asked.
bool CFormTaskInfo::CheckChoices()
{
    // The conditions are evaluated together, but only the first that holds is reported. An empty
    // list is tested before a missing choice in it, so the user is told where to add entries and
    // not asked to choose from nothing.
    const struct {
        bool missing;
        const char *message;
    } checks[] = {
        {Combo(2042)->currentIndex() < 0, "请选择加工厂！"},
        {ChosenId(1105).isEmpty(), "请选择医生！"},
        {Combo(1066)->count() == 0, kNoOrderTypes},
        {ChosenId(1066).isEmpty(), "请选择订单类型！"},
        {Combo(1065)->count() == 0, kNoProducts},
        {ChosenId(1065).isEmpty(), "请选择修复体！"},
    };
    for (const auto &check : checks) {
        if (check.missing) {
            ShowMessageBox(QString::fromUtf8(check.message), QStringLiteral("提示"));
            return false;
        }
    }
    return true;
}

void CFormTaskInfo::ReadDatePair(int dateId, int timeId, const char *dateColumn, const char *timeColumn)
{
    const QDate day = static_cast<QDateEdit *>(Control(dateId))->date();
    // The send date (2003) is always stored. The other dates count as unset on or before
    // UnsetDate: the date column is then emptied and the time column is not written. A set date is
    // stored as eight digits without separators, and half past two in the afternoon as "14:30:00".
    if (dateId != 2003 && day <= TaskInfoForm::UnsetDate()) {
        m_order.SetValue(QString::fromLatin1(dateColumn), QString());
        return;
    }
    m_order.SetValue(QString::fromLatin1(dateColumn), day.toString(QStringLiteral("yyyyMMdd")));
    m_order.SetValue(QString::fromLatin1(timeColumn), static_cast<QTimeEdit *>(Control(timeId))->time().toString(QStringLiteral("HH:mm:ss")));
}

void CFormTaskInfo::TakeEditorFields()
{
    // Call this only after the amounts were checked, as SaveOrder does: TypedQuantity turns text
    // it cannot read into 0, and that 0 would go into the order.
    m_order.SetPlant(ChosenId(2042));
    m_order.SetDoctor(ChosenId(1105));
    m_order.SetCategory(ChosenId(1066));
    m_order.SetType(ChosenId(1065));
    m_order.SetQuantity(TypedQuantity());
    // With automatic numbering the box may hold the fixed text set by NewOrder, which must not be
    // stored as the order's own number.
    if (!TaskSettings().bAutoNumber)
        m_order.SetValue(QStringLiteral("jgsid"), EditorText(Control(2196)).trimmed());
    ReadDatePair(2003, 2008, "date_send", "time_send");
    ReadDatePair(2005, 2012, "date_finish", "time_finish");
    ReadDatePair(2004, 2011, "date_try", "time_try");
    m_order.SetValue(QStringLiteral("note"), EditorText(Control(2193)));
    m_order.SetValue(QStringLiteral("attachment"), EditorText(Control(2197)));
    m_order.SetValue(QStringLiteral("salesman"), ChosenId(1106));
    m_order.SetPos(m_teeth->GetPos());
    m_order.SetValue(QStringLiteral("color"), EditorText(Control(1112)));
    m_order.SetValue(QStringLiteral("urgency"), EditorText(Control(1111)));
    m_order.SetValue(QStringLiteral("pos3"), EditorText(Control(2198)));
    m_order.SetOtherItems(RestorationGrid::StoredText(m_restorations));
}

// The settlement checks are made by the store on the row as stored, read
// under lock in the save's transaction: an order settled at another desk
// after loading keeps its product and quantity.
void CFormTaskInfo::SaveOrder()
{
    if (!CheckChoices())
        return;
    const std::optional<double> fee = ParseAmount(EditorText(Control(2192)).trimmed(), kLabMoneyRule);
    auto *quantity = static_cast<QLineEdit *>(Control(2194));
    // The fee, the quantity and the restorations' quantities are all tested before
    // TakeEditorFields, so a refused amount leaves m_order unchanged. An empty optional means
    // unreadable text; a fee of 0 that parses is accepted here.
    if (!fee || !ParseAmount(EditorText(quantity), CAmountValidator::RuleOf(quantity))
        || !RestorationGrid::QuantitiesParse(m_restorations)) {
        ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), QStringLiteral("提示"));
        return;
    }
    TakeEditorFields();
    // Has to be read before the save: AfterSave takes the new order's id from m_order, so by then
    // an empty id no longer tells an added order from a changed one.
    const bool wasNew = m_order.GetId().isEmpty();
    OrderStore::SaveRequest request;
    request.autoNumber = wasNew && TaskSettings().bAutoNumber;
    request.writeFee = CheckRight(m_busSend, kEditorRightFee, false);
    request.fee = *fee;
    request.numberRule = TaskSettings().nCustomNumber;
    request.proposedNumber = m_proposedNumber;
    request.now = HostNow(m_busSend);
    request.writeLog = [this, wasNew](CTaskRecord &order, IDbRecordset *connection) { return LogSave(order, wasNew, connection); };
    // The form stays painted while the save waits for the server.
    CSaveWait wait(this, m_busSend, &m_order);
    // Only Saved leads on to AfterSave. After the other outcomes the modified mark is not cleared
    // here and nothing is announced, so the user can correct the entry and save again.
    switch (wait.RunFor<OrderStore::SaveOutcome>([this, &request] { return OrderStore::Save(m_busSend, m_order, request); },
                                                 {OrderStore::SaveOutcome::Failed})) {
    case OrderStore::SaveOutcome::Saved:
        AfterSave(wasNew);
        return;
    case OrderStore::SaveOutcome::SettledProduct:
        ShowMessageBox(QStringLiteral("该加工单已结算完毕，不能修改修复体！"), QStringLiteral("提示"));
        return;
    case OrderStore::SaveOutcome::SettledQuantity:
        ShowMessageBox(QStringLiteral("该加工单已结算完毕，不能修改颗数！"), QStringLiteral("提示"));
        return;
    case OrderStore::SaveOutcome::ChangedElsewhere:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QStringLiteral("提示"));
        return;
    case OrderStore::SaveOutcome::PatientGone:
        ShowMessageBox(QString::fromUtf8(kPatientGoneText), QStringLiteral("提示"));
        return;
    case OrderStore::SaveOutcome::WorkerGone:
        ShowMessageBox(QString::fromUtf8(kWorkerGoneText), QStringLiteral("提示"));
        return;
    case OrderStore::SaveOutcome::NumberTaken:
        ShowMessageBox(QStringLiteral("该加工单号已存在，请重新输入！"), QStringLiteral("提示"));
        return;
    case OrderStore::SaveOutcome::Failed:
        // A plain failure has no fixed message of its own; its text comes from the wait, which ran
        // the save.
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        return;
    }
}

// The entry is written by the save inside its transaction (and under the
// numbering lock, which counts new orders' entries); false when the log did
// not take it.
bool CFormTaskInfo::LogSave(CTaskRecord &saved, bool wasNew, IDbRecordset *connection)
{
    CTaskRecord order;   // detached: the saved one may read a recordset's row
    order.CopyValues(&saved);
    // The texts as stored, whether or not the row was read back yet.
    const auto stored = [&order](const char *column) { return CTableRecord::StoredForm(order.GetValue(QString::fromLatin1(column))); };
    // Named as the lists show it: its own number, else the automatic form of its serial.
    const QString number = CTaskRecord::ShownNumber(stored("jgsid"), stored("number"));
    const QString note = QStringLiteral("加工单：%1, 患者：%2, 送件日：%3").arg(number, stored("patName"), stored("date_send"));
    return OrderNotice::Log(m_busSend, wasNew ? "新增" : "修改", order.GetId(), note, wasNew ? NET_LABORDER_ADDED : NET_LABORDER_CHANGED,
                            connection);
}

// The announcement follows the commit.
void CFormTaskInfo::AfterSave(bool wasNew)
{
    SetModified(false);
    {
        auto *number = static_cast<QLineEdit *>(Control(2196));
        // The save may have settled on another number than the box shows, as with automatic
        // numbering. Blocking the signals keeps this update from marking the order modified again
        // right after the mark was cleared.
        const QSignalBlocker quiet(number);
        number->setText(m_order.GetValue(QStringLiteral("jgsid")));
    }
    const QString id = m_order.GetId();
    const uint16_t event = wasNew ? NET_LABORDER_ADDED : NET_LABORDER_CHANGED;
    // The payload's layout depends on the event: an added order sends id, patient and doctor with
    // the category, a changed one sends id, product, send date and salesman. A change here has to
    // be matched by whatever reads that event.
    const QByteArray payload = wasNew ? OrderNotice::Pack({id, m_order.GetPatient(), m_order.GetDoctor()}, m_order.GetCategory())
                                      : OrderNotice::Pack({id, m_order.GetType(), m_order.GetValue(QStringLiteral("date_send")),
                                                           m_order.GetValue(QStringLiteral("salesman"))});
    OrderNotice::Announce(m_busSend, event, payload);
}

void CFormTaskInfo::DeleteOrder()
{
    const QString id = m_order.GetId();
    if (id.isEmpty() || !CheckRight(m_busSend, kEditorRightDelete, true))
        return;
    // Beyond the general right to delete, the order's doctor and send date decide whether this
    // user may change it. Both checks come before the question, so nobody confirms a deletion that
    // is then refused.
    if (!LabChoices::StaffMayChange(m_busSend, m_order.GetDoctor(), m_order.GetValue(QStringLiteral("date_send")))) {
        ShowMessageBox(QStringLiteral("对不起，未通过权限范围检查，您无权删除此加工单!"), QStringLiteral("权限检查"));
        return;
    }
    const QString question = QStringLiteral("确定要删除患者：%1 的加工单：%2, %3, 送件日：%4 吗？")
                                 .arg(m_order.GetPatName(), LabCatalogue::GetTaskTermName(m_order.GetCategory(), 0),
                                      LabCatalogue::GetTaskTermName(m_order.GetType(), 1), m_order.GetValue(QStringLiteral("date_send")));
    if (ShowMessageBox(question, QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    using LabStore::OrderRemoval;
    // An empty section marks an order of this branch. The flag selects the store call and later
    // whether the deletion is announced, so it is read once, before the order is removed.
    const bool local = m_order.GetSection().isEmpty();
    CSaveWait wait(this, m_busSend);
    const OrderRemoval removed = wait.RunFor<OrderRemoval>(
        [this, &id, local] {
            if (local)
                return LabStore::DeleteOrder(m_busSend, id);
            // The other branch's call only tells success or failure, so it is mapped to the two
            // matching outcomes; for these orders the tab is removed directly below.
            return OrderStore::DeleteOtherBranchOrder(m_busSend, id) ? OrderRemoval::Deleted : OrderRemoval::Failed;
        },
        {OrderRemoval::Failed});
    if (removed == OrderRemoval::Failed) {
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        return;
    }
    // A local order's echo moves the tabs; one deleted at another desk or of
    // another branch is only behind in this view.
    if (local && removed == OrderRemoval::Deleted)
        OrderNotice::Announce(m_busSend, NET_LABORDER_DELETED, id.toUtf8());
    else
        RemoveOrderTab(id, false);
}

// A settled or reconciled order keeps its fee; restorations still come and go.
// A fee typed by hand takes the restorations' prices on top of it.
void CFormTaskInfo::RecalcFeeWhileOpen()
{
    const int state = m_order.GetClearState();
    if (state == 1 || state == 2 || !CheckRight(m_busSend, kEditorRightFee, false))
        return;
    if (!m_feeTyped) {
        RecalcFee();
        return;
    }
    // Only the change in the restorations' share is applied to a typed fee. With 500 typed and
    // restorations of 100, adding one for 50 gives 500 + 150 - 100 = 550; removing it again gives
    // 550 + 100 - 150 = 500. A fee that does not parse counts as 0.
    const double restorations = OrderFee::Compute(QString(), 0, RestorationGrid::FeeParts(m_restorations));
    ShowFeeAmount(ParseAmount(EditorText(Control(2192))).value_or(0) + restorations - m_restorationsFee);
    // The new share becomes the base of the next difference. Without this, the next edit would add
    // the same 50 a second time.
    m_restorationsFee = restorations;
}

void CFormTaskInfo::AddRestoration()
{
    // The dialog is opened for the lab chosen, so without one there is nothing to offer. A
    // cancelled dialog leaves the grid and the fee as they are.
    if (Combo(2042)->currentIndex() < 0)
        return;
    OTHER_ITEM item;
    CDlgAddOtherItem dialog(m_busSend, ChosenId(2042), &item, this);
    if (dialog.exec() == QDialog::Accepted)
        AppendRestoration(item);
}

void CFormTaskInfo::AppendRestoration(const OTHER_ITEM &item)
{
    RestorationGrid::AddRow(m_restorations, item, true);
    m_restorations->Refresh();
    RecalcFeeWhileOpen();
    SetModified(true);
}

void CFormTaskInfo::RemoveRestoration()
{
    const int row = m_restorations->FocusRow();
    // Refuses the heading rows as well as a focus outside the grid, such as when no row is
    // focused.
    if (row < m_restorations->GetFixedRowCount() || row >= m_restorations->GetRowCount()) {
        ShowMessageBox(QStringLiteral("请选中要删除的其他修复体！"), QStringLiteral("提示"));
        return;
    }
    // The row must be gone before the fee is recalculated, because the restorations' prices are
    // read from the grid.
    m_restorations->DeleteRow(row);
    m_restorations->Refresh();
    RecalcFeeWhileOpen();
    SetModified(true);
}

void CFormTaskInfo::OnRestorationNotify(const NM_GRIDVIEW &nm)
{
    if (nm.iRow < m_restorations->GetFixedRowCount())
        return;
    // The shade cell becomes a drop-down with the known shades at the moment its editing starts.
    // It returns without recording the old text, since only a refused quantity is ever put back.
    if (nm.code == GVN_BEGINLABELEDIT && nm.iColumn == RestorationGrid::kShade) {
        if (auto *shade = m_restorations->SetCellType<CGridCellCombo>(nm.iRow, nm.iColumn)) {
            shade->SetOptions(m_shadeNames);
            shade->SetStyle(CGridCellCombo::DropDown);
        }
        return;
    }
    if (nm.code == GVN_BEGINLABELEDIT)
        m_restorationEditStart = m_restorations->GetItemText(nm.iRow, nm.iColumn);
    if (nm.code != GVN_ENDLABELEDIT)
        return;
    // An unreadable quantity is replaced by the text the cell had when editing began. Returning
    // here skips the fee and the modified mark, as nothing has changed in the end.
    if (nm.iColumn == RestorationGrid::kQuantity
        && !RestorationGrid::QuantityParses(m_restorations->GetItemText(nm.iRow, nm.iColumn))) {
        ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), QStringLiteral("提示"));
        m_restorations->SetItemText(nm.iRow, nm.iColumn, m_restorationEditStart);
        m_restorations->Refresh();
        return;
    }
    // The count taken from the teeth has to be in the row before the recalculation below reads the
    // grid. Edits in columns other than teeth and quantity leave the fee alone and only mark the
    // order modified.
    if (nm.iColumn == RestorationGrid::kTeeth) {
        RestorationGrid::TakeTeethCount(m_restorations, nm.iRow);
        m_restorations->Refresh();
    }
    if (nm.iColumn == RestorationGrid::kTeeth || nm.iColumn == RestorationGrid::kQuantity)
        RecalcFeeWhileOpen();
    SetModified(true);
}
