// See cdlg_charge_edit.h.
#include "cdlg_charge_edit.h"

#include "categorywalk.h"
#include "chargemodule.h"
#include "controltext.h"
#include "pricelistdata.h"
#include "savepass.h"
#include "standardrecord.h"

#include "amountvalidator.h"
#include "chainbranches.h"
#include "columnlimits.h"
#include "formatamount.h"
#include "messagebox.h"
#include "nettleby.h"
#include "olbrecht.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "systemtexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Builds the form for one charge standard, fills it from a record or from defaults, and writes it
// back through a waited save. The constructor makes the controls; DoModal then fills them through
// OnInitDialog, because the read-only flag and the shown branch are set between those two steps.
// Controls are found by number in one map, and the tables below tie those numbers to labels, price
// levels and discount bits. OnOK checks the input and hands over to SaveNew or SaveEdit, which
// copy the form into the record with StoreInto before writing. The new-record flag also decides
// who deletes the record.
const char kChargeEditCaption[] = "收费标准";
const char kRoot[] = "选择类别...";

struct ChargeEditEditDef {
    int id;
    const char *label;
    QRect rect;
};
// BuildControls puts each caption 85 pixels left of its box, so a box needs at least that much
// room on its left. Ids 1109 to 1111 must stay consecutive: they are used as an index into
// kLevelLabels.
const ChargeEditEditDef kEdits[] = {
    {1063, "项目名称", {90, 10, 200, 22}},     {1064, "项目名称别名", {90, 40, 200, 22}},
    {1065, "编 码", {90, 70, 200, 22}},        {1107, "拼音快捷码", {90, 100, 200, 22}},
    {1108, "收费标准(元)", {90, 190, 200, 22}}, {1008, "计价单位", {90, 220, 200, 22}},
    {1109, "第二套价格", {390, 10, 120, 22}},   {1110, "第三套价格", {390, 40, 120, 22}},
    {1111, "第四套价格", {390, 70, 120, 22}},
};
// The labels of the member prices, in the order of PriceListData::kPriceLevels.
const int kLevelLabels[] = {2113, 2114, 2115};
// Parallel to kLevelLabels and PriceListData::kPriceLevels: index 1 means label 2114, box 1110 and
// the second price level. Reordering one of the three needs the same change in the others.
const int kLevelEdits[] = {1109, 1110, 1111};

struct CheckDef {
    int id;
    const char *text;
    int bit;   // of discount; 0 for the price-may-float box
};
// A box with a bit of 0 is read from and written to the record's Canedit; the others each own one
// bit of the discount value. ShowRecord and StoreInto both run over this table, so a further
// discount bit needs only a row here.
const CheckDef kChecks[] = {
    {2000, "价格可以浮动(收费明细的单价是否允许改变，不允许请不要打钩)", 0},
    {2075, "不允许打折（即收费时不允许打折）", PriceListData::kNoDiscountBit},
    {2076, "不允许欠费（即严谨型收费时不允许有欠费）", PriceListData::kNoDebtBit},
    {2141, "收费时，数量由牙位选择来决定", PriceListData::kByTeethBit},
};

} // namespace

// A null record is what makes the dialog one for a new standard. Nothing is loaded here, since the
// caller has yet to set the public members.
CDlg_Charge_Edit::CDlg_Charge_Edit(CChargeModule &module, CStandardRecord *record, const QString &categoryId,
                                   QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_record(record)
    , m_isNew(record == nullptr)
    , m_categoryId(categoryId)
{
    setWindowTitle(QString::fromUtf8(kChargeEditCaption));
    resize(530, 520);
    BuildControls();
}

// Deletes a new record that neither joined the cache nor was taken by the caller. After a cancel
// m_record is still null and the delete does nothing; an edited record belongs to someone else and
// is left alone.
CDlg_Charge_Edit::~CDlg_Charge_Edit()
{
    if (m_isNew)
        delete m_record;
}

// For a new record that joined no cache this passes ownership on: m_record is cleared so that the
// destructor won't delete it, and Result() is null from then on. For an edited or cached record
// the pointer is only lent.
CStandardRecord *CDlg_Charge_Edit::TakeResult()
{
    CStandardRecord *record = m_record;
    if (m_isNew)
        m_record = nullptr;
    return record;
}

void CDlg_Charge_Edit::BuildControls()
{
    for (const ChargeEditEditDef &def : kEdits) {
        auto *label = new QLabel(QString::fromUtf8(def.label), this);
        label->setGeometry(def.rect.left() - 85, def.rect.top(), 80, 22);
        PlaceControl(m_controls, new QLineEdit(this), def.id, def.rect);
        // The member prices start hidden; ShowPriceLevels reveals those in use. Only their
        // captions get an id, because only they are renamed and shown later. Box 1110 gives index
        // 1 and so label 2114.
        if (def.id >= 1109 && def.id <= 1111) {
            PlaceControl(m_controls, label, kLevelLabels[def.id - 1109], label->geometry());
            label->hide();
            Control(def.id)->hide();
        }
    }
    m_categories = new Nettleby(this);
    m_categories->SubclassDlgItem(1062, this);
    PlaceControl(m_controls, m_categories, 1062, QRect(90, 130, 200, 22));
    (new QLabel(QStringLiteral("收费大类"), this))->setGeometry(5, 130, 80, 22);
    (new QLabel(QStringLiteral("财务大类"), this))->setGeometry(5, 160, 80, 22);
    m_finance = new QComboBox(this);
    PlaceControl(m_controls, m_finance, 2091, QRect(90, 160, 200, 22));
    // Four boxes, 24 apart, take the tops 250, 274, 298 and 322; the last ends just above the text
    // box at 350. A fifth would need the lower controls moved.
    int y = 250;
    for (const CheckDef &def : kChecks) {
        PlaceControl(m_controls, new QCheckBox(QString::fromUtf8(def.text), this), def.id, QRect(10, y, 500, 22));
        y += 24;
    }
    // The default for a new standard; ShowRecord overwrites it when a record is edited.
    static_cast<QCheckBox *>(Control(2000))->setChecked(true);
    (new QLabel(QStringLiteral("项目内涵"), this))->setGeometry(10, 350, 80, 22);
    PlaceControl(m_controls, new QPlainTextEdit(this), 1003, QRect(90, 350, 420, 50));
    (new QLabel(QStringLiteral("说明"), this))->setGeometry(10, 405, 80, 22);
    PlaceControl(m_controls, new QPlainTextEdit(this), 1004, QRect(90, 405, 420, 50));
    auto *save = new QPushButton(QStringLiteral("保存"), this);
    PlaceControl(m_controls, save, 1, QRect(330, 470, 80, 28));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    PlaceControl(m_controls, cancel, 2, QRect(420, 470, 80, 28));
    save->setDefault(true);
    auto *paneLabel = new QLabel(QStringLiteral("收费标准适用的门店"), this);
    PlaceControl(m_controls, paneLabel, 2208, QRect(530, 10, 180, 22));
    m_branchPane = new QTreeWidget(this);
    m_branchPane->setHeaderHidden(true);
    // The pane lies at x = 530, just outside the dialog's initial width of 530. FillBranchPane
    // widens the dialog by 190 when the pane is needed.
    PlaceControl(m_controls, m_branchPane, 2212, QRect(530, 35, 180, 420));
    paneLabel->hide();
    m_branchPane->hide();
    // itemChanged also fires for check states set by code. m_quietPane keeps those from entering
    // OnBranchTicked again while it or FillBranchPane is setting them.
    connect(m_branchPane, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_quietPane)
            OnBranchTicked(item);
    });
    connect(save, &QPushButton::clicked, this, &CDlg_Charge_Edit::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto edit = [this](int id) { return static_cast<QLineEdit *>(Control(id)); };
    // A price may be negative (a deduction), but never carries a unit or separator.
    for (int id : {1108, 1109, 1110, 1111})
        CAmountValidator::Attach(edit(id), AmountRule::Payment());
    CColumnLimits::Apply(m_module.BusSend(), QStringLiteral("standard"),
                         {std::pair{edit(1063), "name"}, std::pair{edit(1064), "alias"}, std::pair{edit(1065), "no"},
                          std::pair{edit(1107), "spell"}, std::pair{edit(1008), "unit"}});
    // The pinyin follows every change of the name.
    connect(edit(1063), &QLineEdit::textChanged, this,
            [this, edit](const QString &name) { SetText(1107, COlbrecht::SearchKey(name, edit(1107)->maxLength())); });
}

int CDlg_Charge_Edit::DoModal()
{
    OnInitDialog();
    return exec();
}

// Runs after the caller has set m_bReadOnly and m_shownSection. Categories and finance entries are
// filled whether or not there is a record; the remaining fields are filled only for an existing
// one.
void CDlg_Charge_Edit::OnInitDialog()
{
    FillCategories();
    FillFinance();
    ShowPriceLevels();
    if (!m_isNew)
        ShowRecord();
    // Read-only wins over the head office: the branch pane then stays empty and hidden.
    if (m_bReadOnly)
        MakeReadOnly();
    else if (m_module.IsHeadOffice())
        FillBranchPane();
}

// Root "全部" and the chain's branches; a new standard starts in the branch
// shown, an edit shows every branch holding its id and changes none.
void CDlg_Charge_Edit::FillBranchPane()
{
    // Quiet while the tree is built, or each setCheckState would recompute the root from a
    // half-filled list.
    m_quietPane = true;
    auto *root = new QTreeWidgetItem(m_branchPane, QStringList(QStringLiteral("全部")));
    root->setCheckState(0, Qt::Unchecked);
    QStringList holding;
    if (!m_isNew) {
        // The inner scope ends the recordset lease before the branch list is asked for over the
        // same bus.
        CRecordsetLease recordset(m_module.BusSend());
        holding = PriceListData::SectionsOf(recordset.Get(), m_record->GetId());
    }
    for (const ChainBranches::Branch &branch : ChainBranches::List(m_module.BusSend())) {
        auto *item = new QTreeWidgetItem(root, QStringList(branch.name));
        item->setData(0, Qt::UserRole, branch.id);
        // A new standard starts with just the shown branch ticked. For an existing one the ticks
        // report where its id is found.
        const bool ticked = m_isNew ? branch.id == m_shownSection : holding.contains(branch.id);
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_quietPane = false;
    // The ticks above were set quietly, so the root has not followed them yet. Passing any one
    // child makes OnBranchTicked recompute it; without branches the root stays clear.
    if (root->childCount() > 0)
        OnBranchTicked(root->child(0));
    root->setExpanded(true);
    // Ticks can be changed only for a new standard; SaveEdit does not read them.
    m_branchPane->setEnabled(m_isNew);
    resize(width() + 190, height());
    m_branchPane->show();
    Control(2208)->show();
}

// The root ticks or clears every branch; the root is ticked when all are.
void CDlg_Charge_Edit::OnBranchTicked(QTreeWidgetItem *item)
{
    m_quietPane = true;
    if (item->childCount() > 0) {
        for (int i = 0; i < item->childCount(); ++i)
            item->child(i)->setCheckState(0, item->checkState(0));
    } else if (QTreeWidgetItem *root = item->parent()) {
        bool all = true;
        for (int i = 0; i < root->childCount(); ++i)
            all = all && root->child(i)->checkState(0) == Qt::Checked;
        root->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
    }
    m_quietPane = false;
}

// Collects the ids that FillBranchPane stored with the items. Where the pane was never filled
// there is no root, and the list is empty.
QStringList CDlg_Charge_Edit::TickedBranches() const
{
    QStringList ids;
    QTreeWidgetItem *root = m_branchPane->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->checkState(0) == Qt::Checked)
            ids << root->child(i)->data(0, Qt::UserRole).toString();
    }
    return ids;
}

// The combo is selected by path, so the path must begin with the same root text that FillCombo was
// given. A new standard uses the category passed to the constructor.
void CDlg_Charge_Edit::FillCategories()
{
    CChargeCache &cache = m_module.Cache();
    CategoryWalk::FillCombo(m_categories, cache, QString::fromUtf8(kRoot), windowTitle());
    const QString id = m_isNew ? m_categoryId : m_record->GetCategory();
    m_categories->SelectString(QString::fromUtf8(kRoot) + QLatin1Char('/') + cache.GetCategoryPath(id));
}

void CDlg_Charge_Edit::FillFinance()
{
    // The null pointer marks "no finance category"; StoreInto turns it into an empty name.
    m_finance->addItem(QStringLiteral("无"), QVariant::fromValue<void *>(nullptr));
    for (CCategoryRecord *category : m_module.Cache().GetCategories(true)) {
        if (category->GetType() == -1)
            m_finance->addItem(category->GetName(), QVariant::fromValue<void *>(category));
    }
    // Sorting moves the entries, so the selection is looked up only afterwards. A new standard, or
    // a stored name that is not in the list, leaves index -1, which StoreInto takes as "do not
    // touch".
    m_finance->model()->sort(0);
    m_finance->setCurrentIndex(m_isNew ? -1 : m_finance->findText(m_record->GetFinance()));
}

void CDlg_Charge_Edit::ShowPriceLevels()
{
    // A bit mask of the member prices in use. Text that is no number gives 0, and then no member
    // price is shown.
    const int levels = m_module.ParameterText("ChargeMutil").toInt();
    for (int i = 0; i < 3; ++i) {
        const PriceListData::PriceLevel &level = PriceListData::kPriceLevels[i];
        if (!(levels & level.bit))
            continue;
        SetControlText(Control(kLevelLabels[i]), m_module.ParameterText(level.nameParameter));
        Control(kLevelLabels[i])->show();
        Control(kLevelEdits[i])->show();
    }
}

void CDlg_Charge_Edit::ShowRecord()
{
    CStandardRecord &record = *m_record;
    SetText(1063, record.GetName());
    // Must come after the name: setting the name triggers the textChanged handler, which fills
    // this box with a generated key. The stored spelling then replaces it.
    SetText(1107, record.GetSpell());
    SetText(1108, FormatAmount(record.GetPrice()));
    // Hidden levels are filled too. StoreInto writes all of them back, so an empty hidden box
    // would lose the stored price.
    for (int i = 0; i < 3; ++i)
        SetText(kLevelEdits[i], FormatAmount(record.GetPriceByLevel(PriceListData::kPriceLevels[i].bit)));
    SetText(1064, record.GetAlias());
    SetText(1008, record.GetUnit());
    SetText(1065, record.GetNo());
    static_cast<QPlainTextEdit *>(Control(1003))->setPlainText(record.GetIntension());
    static_cast<QPlainTextEdit *>(Control(1004))->setPlainText(record.GetState());
    for (const CheckDef &def : kChecks) {
        const bool on = def.bit ? (record.GetDiscount() & def.bit) : record.GetCanedit() != 0;
        static_cast<QCheckBox *>(Control(def.id))->setChecked(on);
    }
}

void CDlg_Charge_Edit::MakeReadOnly()
{
    Control(1)->hide();
    for (int id : {1063, 1107, 1108, 1109, 1110, 1008, 1065})
        static_cast<QLineEdit *>(Control(id))->setReadOnly(true);
    for (int id : {1003, 1004})
        static_cast<QPlainTextEdit *>(Control(id))->setReadOnly(true);
}

bool CDlg_Charge_Edit::Checked(int id) const { return static_cast<QCheckBox *>(Control(id))->isChecked(); }

// A price is never negative: a line of a negative price is refused where it
// is charged, so such a standard could not be charged as it stands.
double CDlg_Charge_Edit::Number(int id) const { return ParseAmount(Text(id), AmountRule::Payment()).value_or(0); }

QString CDlg_Charge_Edit::Text(int id) const
{
    // A QPlainTextEdit is read here directly; every other control goes through ControlText.
    if (auto *box = qobject_cast<QPlainTextEdit *>(Control(id)))
        return box->toPlainText();
    return ControlText(Control(id));
}

void CDlg_Charge_Edit::SetText(int id, const QString &text) { SetControlText(Control(id), text); }

// Copies the whole form into the record, without checks of its own. It relies on OnOK having found
// a selected category with a record behind it, since that pointer is used at once.
void CDlg_Charge_Edit::StoreInto(CStandardRecord &record)
{
    auto *category = reinterpret_cast<CCategoryRecord *>(m_categories->GetItemData(m_categories->GetSelectedItem()));
    record.SetCategory(category->GetId());
    // With nothing selected the record keeps the finance name it had.
    if (m_finance->currentIndex() >= 0) {
        auto *finance = static_cast<CCategoryRecord *>(m_finance->currentData().value<void *>());
        record.SetFinance(finance ? finance->GetName() : QString());
    }
    // OnOK has already parsed these four boxes with the same rule, so Number's fallback of 0 is
    // not what gets stored for a mistyped price.
    record.SetPrice(Number(1108));
    record.SetPrice2(Number(1109));
    record.SetPrice3(Number(1110));
    record.SetPrice4(Number(1111));
    record.SetName(Text(1063));
    record.SetAlias(Text(1064));
    record.SetSpell(Text(1107));
    record.SetUnit(Text(1008));
    record.SetIntension(Text(1003));
    record.SetState(Text(1004));
    record.SetNo(Text(1065));
    record.SetCanedit(Checked(2000) ? 1 : 0);
    // Rebuilt from 0, so clearing a box clears its bit. The price-may-float box adds 0 here, as it
    // was stored through SetCanedit above.
    int discount = 0;
    for (const CheckDef &def : kChecks)
        discount |= Checked(def.id) ? def.bit : 0;
    record.SetDiscount(discount);
}

void CDlg_Charge_Edit::OnOK()
{
    // A named object, so the pass is held until the method returns, through the checks and the
    // whole save.
    const CSavePass pass(this);
    if (!pass)
        return;
    // Hiding the save button is not enough, as OnOK is public and can be called directly.
    if (m_bReadOnly)
        return;
    // Both cases mean no category was chosen: nothing selected, or an item without a record such
    // as the root. StoreInto depends on this check.
    QStandardItem *picked = m_categories->GetSelectedItem();
    if (!picked || m_categories->GetItemData(picked) == 0) {
        ShowMessageBox(QStringLiteral("请选择收费分类！"), windowTitle());
        return;
    }
    for (int id : {1108, 1109, 1110, 1111}) {
        if (!ParseAmount(Text(id), AmountRule::Payment())) {
            // The second, wider parse only picks the message. A text such as -5 fails as a payment
            // but is a signed number and is told as negative; "abc" fails both and is told as a
            // wrong amount.
            const std::optional<double> typed = ParseAmount(Text(id), AmountRule::Signed());
            ShowMessageBox(typed ? QStringLiteral("收费标准价格不能为负数！") : QString::fromUtf8(SystemText::kWrongAmount),
                           windowTitle());
            Control(id)->setFocus();
            return;
        }
    }
    // The dialog closes only after a successful save; otherwise it stays open with the input as
    // typed.
    const bool saved = m_isNew ? SaveNew() : SaveEdit();
    if (!saved)
        return;
    accept();
}

// One id in every ticked branch and the head office; the record joins the
// cache of the branch shown when it went there.
bool CDlg_Charge_Edit::SaveNew()
{
    CStandardCache &standards = m_module.Standards();
    auto *record = new CStandardRecord;
    QString id;
    // The id is fetched once, before the insert, because the rows of all branches share it.
    BusSend<PM_DB_NEW_ID>(m_module.BusSend(), 0, &id);
    record->SetId(id);
    record->SetCode(standards.GetNextStandardCode());
    record->SetBStop(0);
    StoreInto(*record);
    const QStringList branches = TickedBranches();
    // The dialog stays painted while the save waits for the server.
    const PFN_BUS_SEND busSend = m_module.BusSend();
    CSaveWait wait(this, busSend, record);
    if (!wait.Run([&] {
            CRecordsetLease recordset(busSend);
            return recordset && PriceListData::InsertIntoBranches(recordset.Get(), *record, branches, m_shownSection);
        })) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        // m_record has not been set yet, so nothing else refers to the record. Another try builds
        // a new one with a new id.
        delete record;
        return false;
    }
    // From here until it joins the cache the record is the dialog's, as m_isNew is still true.
    m_record = record;
    if (record->GetSection() != m_shownSection)
        return true;   // the caller's to show and drop
    QList<CStandardRecord *> &cached = standards.GetStandards(m_shownSection);
    // If the list already holds an object with this id, the new one is not added beside it and
    // stays with the dialog, to be taken or deleted.
    const bool loadedAlready = std::any_of(cached.cbegin(), cached.cend(),
                                           [&id](CStandardRecord *each) { return each->GetId() == id; });
    if (!loadedAlready) {
        cached.append(record);
        m_isNew = false;   // the cache owns it now
    }
    return true;
}

// The head office's own standard may go to every branch's row of its id.
bool CDlg_Charge_Edit::SaveEdit()
{
    StoreInto(*m_record);
    // The order matters: the question comes last, so it is asked only when the branch pane was
    // filled and the record has the empty section of the head office. Elsewhere just the record's
    // own row is written.
    const bool everyBranch = m_branchPane->topLevelItemCount() > 0 && m_record->GetSection().isEmpty() &&
        ShowMessageBox(QStringLiteral("是否需要将更新应用到其他门店?"), QStringLiteral("提示"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) == QMessageBox::Yes;
    const PFN_BUS_SEND busSend = m_module.BusSend();
    CStandardRecord *record = m_record;
    CSaveWait wait(this, busSend, record);
    const CTableRecord::WriteResult written = wait.RunWrite([&] {
        CRecordsetLease recordset(busSend);
        if (!recordset)
            return CTableRecord::WriteResult::Failed;
        return everyBranch ? PriceListData::UpdateEveryBranch(recordset.Get(), *record)
                           : PriceListData::Write(recordset.Get(), *record);
    });
    // A row changed by someone else gets its own message; any other failure shows the wait's text.
    // Either way OnOK keeps the dialog open.
    if (written != CTableRecord::WriteResult::Done) {
        ShowMessageBox(written == CTableRecord::WriteResult::ChangedElsewhere ? QString::fromUtf8(SystemText::kChangedElsewhere)
                                                                              : wait.FailureText(),
                       windowTitle());
        return false;
    }
    QList<CStandardRecord *> &cached = m_module.Standards().GetStandards(m_shownSection);
    // A record not yet in the shown list is added if it is not stopped and belongs to that
    // section. The check compares pointers, so saving the same record again does not list it
    // twice.
    if (m_record->GetBStop() == 0 && m_record->GetSection() == m_shownSection && !cached.contains(m_record))
        cached.append(m_record);
    return true;
}
