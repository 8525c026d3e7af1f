// The plan editor: the price-list picker, the item grid and the save.
#include "cdlgplan.h"

#include "categorytree.h"
#include "cdlg_charge.h"
#include "chargesave.h"
#include "chargemodule.h"
#include "controltext.h"
#include "paymentcontrols.h"
#include "planqueries.h"
#include "savepass.h"
#include "tpdetailrecord.h"
#include "treatplanrecord.h"

#include "formatamount.h"
#include "listdate.h"
#include "gridcelldatetime.h"
#include "gridcellteech.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "patientlock.h"
#include "pindlow.h"
#include "savewait.h"
#include "selectedpatient.h"
#include "systemtexts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const char kPlanDlgCaption[] = "治疗计划";
constexpr int kTermPlanType = 46;
constexpr int kPlanDlgStandardRow = 1;   // item data of the standards grid's column 1
constexpr int kPlanDlgByTeethBit = 4;    // standard.discount: quantity = number of teeth
constexpr int kItemRowHeight = 27;
const QColor kGrey(210, 210, 210);

const ListGridColumn kPlanDlgItemColumns[] = {{"序号", 40},   {"牙位", 101}, {"治疗项目", 180},
                                       {"单位", 40},   {"单价", 65},  {"数量", 40},
                                       {"金额", 80},   {"计划治疗日期", 140}, {"收费日期", 80}};
const ListGridColumn kStandardColumns[] = {{"项目名称", 190}, {"单价(元)", 60}};

// Hidden texts (cell names) of the item grid: what each column carries besides its text.
enum Hidden { kHidStdId = 0, kHidTooth = 1, kHidItemId = 2, kHidTopCategory = 3, kHidStandard = 4,
              kHidAlias = 5, kHidCategory = 6, kHidFinance = 8 };

CCategoryRecord *PlanDlgCategoryOf(QTreeWidgetItem *item)
{
    return item ? static_cast<CCategoryRecord *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

// Figures the editor wrote itself (a sum, a price from the list).
double Number(const QString &text) { return ParseAmount(text, AmountRule::Signed()).value_or(0); }

// The rule of a typed cell: a price or sum in money, a quantity in whole
// counts (a plan line stores its quantity so), none of them negative.
AmountRule PlanCellRule(int column)
{
    return column == CDlgPlan::kQuantity ? AmountRule{0, false, true, 9} : AmountRule{2, false, true};
}

bool IsTypedFigure(int column)
{
    return column == CDlgPlan::kPrice || column == CDlgPlan::kQuantity || column == CDlgPlan::kAmount;
}

// Why a typed figure is refused; empty when it is one of its column's.
QString PlanCellRefusal(const QString &text, int column)
{
    if (ParseAmount(text, PlanCellRule(column)))
        return {};
    const std::optional<double> signedValue = ParseAmount(text, AmountRule{2, true, true});
    if (signedValue && *signedValue < 0)
        return QStringLiteral("输入为负数！请重新输入");
    return column == CDlgPlan::kQuantity ? QStringLiteral("请输入正确的数量（整数）！")
                                         : QString::fromUtf8(SystemText::kWrongAmount);
}

} // namespace

CDlgPlan::CDlgPlan(CChargeModule &module, const QString &planId, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_busSend(module.BusSend())
    , m_isNew(planId.isEmpty())
{
    if (!m_isNew)
        m_plan.reset(PlanQueries::LoadPlan(m_busSend, planId));
    if (m_isNew) {
        m_plan = std::make_unique<CTreatPlanRecord>();
        QString id;
        BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
        m_plan->SetId(id);
        m_plan->SetState(0);
    }
    setWindowTitle(QString::fromUtf8(kPlanDlgCaption));
    resize(1100, 640);
    BuildControls();
}

CDlgPlan::~CDlgPlan()
{
    delete m_standardsMgr;
    delete m_itemsMgr;
}

QString CDlgPlan::Text(int id) const
{
    if (auto *remark = qobject_cast<QPlainTextEdit *>(Control(id)))
        return remark->toPlainText();
    return ControlText(Control(id));
}

void CDlgPlan::BuildControls()
{
    auto label = [this](const char *text, const QRect &rect, int id = 0) {
        auto *widget = new QLabel(QString::fromUtf8(text), this);
        widget->setGeometry(rect);
        if (id)
            PlaceControl(m_controls, widget, id, rect);
    };
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    PlaceControl(m_controls, m_tree, 2122, QRect(10, 40, 170, 540));
    label("查 询", QRect(10, 10, 40, 22), 2175);
    // The right-hand frame: the plan's own fields, laid out inside it.
    const int x = 450;
    auto *frame = new QFrame(this);
    PlaceControl(m_controls, frame, 12014, QRect(x, 5, 640, 120));
    auto *fields = new QGridLayout(frame);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setVerticalSpacing(6);
    auto caption = [frame, fields](const char *text, int row, int col) {
        fields->addWidget(new QLabel(QString::fromUtf8(text), frame), row, col);
    };
    auto field = [this, fields](QWidget *widget, int id, int row, int col, int span = 1) {
        fields->addWidget(FileControl(m_controls, widget, id), row, col, 1, span);
    };
    auto edit = [frame](bool readOnly) {
        auto *widget = new QLineEdit(frame);
        widget->setReadOnly(readOnly);
        return widget;
    };
    caption("病历号", 0, 0);
    field(edit(true), 2110, 0, 1);
    caption("姓  名", 0, 2);
    field(edit(true), 1003, 0, 3);
    caption("计划名称", 0, 4);
    field(edit(false), 3024, 0, 5, 2);
    caption("主治医生", 1, 0);
    field(new QComboBox(frame), 2023, 1, 1);
    caption("咨询师", 1, 2);
    field(new QComboBox(frame), 12011, 1, 3);
    caption("分  类", 1, 4);
    field(new QComboBox(frame), 1107, 1, 5);
    auto *date = new QDateEdit(QDate::currentDate(), frame);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    field(date, 12013, 1, 6);
    fields->addWidget(new QLabel(QStringLiteral("备  注"), frame), 2, 0, Qt::AlignTop);
    // A plain-text box: Enter is a line break there, not the dialog's default button.
    field(new QPlainTextEdit(frame), 2018, 2, 1, 6);
    fields->setRowStretch(2, 1);
    for (int col : {1, 3, 5})
        fields->setColumnStretch(col, 1);
    label("总金额", QRect(x, 590, 50, 22));
    auto *total = new QLineEdit(this);
    total->setReadOnly(true);
    total->setFont(QFont(QStringLiteral("宋体"), 12));
    PlaceControl(m_controls, total, 2015, QRect(x + 55, 590, 120, 24));
    struct ButtonDef {
        int id;
        const char *caption;
        int x;
    };
    for (const ButtonDef &def : {ButtonDef{3202, "删除明细", x + 330}, ButtonDef{1181, "保  存", x + 440},
                                 ButtonDef{2, "取  消", x + 550}}) {
        auto *button = new QPushButton(QString::fromUtf8(def.caption), this);
        PlaceControl(m_controls, button, def.id, QRect(def.x, 588, 90, 28));
        button->setAutoDefault(false);
    }
    connect(static_cast<QPushButton *>(Control(1181)), &QPushButton::clicked, this, &CDlgPlan::OnSave);
    connect(static_cast<QPushButton *>(Control(3202)), &QPushButton::clicked, this, &CDlgPlan::OnDeleteItem);
    connect(static_cast<QPushButton *>(Control(2)), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelChanged(); });
}

int CDlgPlan::DoModal()
{
    if (!OnInitDialog())
        return 0;
    return exec();
}

bool CDlgPlan::OnInitDialog()
{
    if (!m_plan) {
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString::fromUtf8(kPlanDlgCaption));
        return false;
    }
    PATIENT_ID_NAME patient;
    GetSelectedPatient(m_busSend, &patient, true);
    if (m_isNew) {
        const QByteArray id = patient.id.toUtf8();
        bool active = true;
        BusSend<PM_PATIENT_IS_ACTIVE>(m_busSend, id.constData(), &active);
        if (!active) {
            ShowMessageBox(QStringLiteral("该患者档案已封存，不允许新增治疗计划！"), QString::fromUtf8(kPlanDlgCaption));
            return false;
        }
    }
    QString number;
    BusSend<PM_PATIENT_GET_CURRENT_NUMBER>(m_busSend, 0, &number);
    SetControlText(Control(2110), number);
    SetControlText(Control(1003), patient.name);
    SetControlText(Control(3024), m_plan->GetName());
    static_cast<QPlainTextEdit *>(Control(2018))->setPlainText(m_plan->GetRemark());
    m_plan->SetPatient(patient.id);
    const QDate date = QDate::fromString(m_plan->GetDate().left(10), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        static_cast<QDateEdit *>(Control(12013))->setDate(date);
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &m_doctors);
    FillStaff(2023, m_doctors, m_isNew ? QString() : m_plan->GetDoctor());
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_COUNSELLOR, &m_counsellors);
    FillStaff(12011, m_counsellors, m_isNew ? QString() : m_plan->GetCounselor());
    auto *types = static_cast<QComboBox *>(Control(1107));
    PaymentControls::FillTerms(m_busSend, types, kTermPlanType, false);
    types->setCurrentIndex(types->findText(m_plan->GetType()));
    int32_t level = 0;
    BusSend<PM_PATIENT_GET_FEE_TYPE>(m_busSend, 0, &level);
    m_priceLevel = level;

    auto *root = new QTreeWidgetItem(m_tree, QStringList(QStringLiteral("所有收费类别")));
    FillCategoryTree(root, QString());
    new QTreeWidgetItem(root, QStringList(QStringLiteral("收费组合")));
    root->setExpanded(true);
    CreateGrids();
    FillStandards(QString());
    FillSearchBox();
    if (!m_isNew)
        LoadItems();
    return true;
}

void CDlgPlan::FillStaff(int id, WORKER_LIST &list, const QString &selectedId)
{
    // Nobody is chosen unless the plan names him: a save then keeps the stored id.
    PaymentControls::FillStaffCombo(static_cast<QComboBox *>(Control(id)), list, selectedId, false);
}

bool CDlgPlan::FillCategoryTree(QTreeWidgetItem *item, const QString &parentId)
{
    return CategoryTree::Fill(
        m_module.Cache(), item, parentId, [](CCategoryRecord *category) { return category->GetType() == 0; },
        QString::fromUtf8(kPlanDlgCaption));
}

void CDlgPlan::CreateGrids()
{
    const QRect tree = m_tree->geometry();
    const QRect frame = Control(12014)->geometry();
    m_standards = new CGridCtrl(1, 2, 1, 0);
    m_standardsMgr = new CGridMgr;
    m_standards->Create(QRect(QPoint(tree.right() + 5, tree.top()), QPoint(frame.left() - 5, tree.bottom())), this,
                        20005);
    m_standards->setObjectName(QStringLiteral("20005"));
    m_controls.insert(20005, m_standards);
    ListGrid::Setup(m_standards, m_standardsMgr, kStandardColumns);
    m_standards->SetHeaderSort(true);
    m_standards->SetRowHeight(0, 18);
    m_standards->SetDefCellHeight(18);
    connect(m_standards, &CGridCtrl::notify, this, &CDlgPlan::OnStandardsNotify);

    m_items = new CGridCtrl(1, 9, 1, 0);
    m_itemsMgr = new CGridMgr;
    const QRect save = Control(1181)->geometry();
    m_items->Create(QRect(QPoint(frame.left(), frame.bottom() + 5), QPoint(frame.right(), save.top() - 5)), this, 2121);
    m_items->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_items);
    ListGrid::Setup(m_items, m_itemsMgr, kPlanDlgItemColumns);
    m_items->SetEditable(true);
    // A typed figure is refused as it is typed, each by its column's rule.
    for (int column : {kPrice, kQuantity, kAmount})
        m_items->SetColumnAmountRule(column, PlanCellRule(column));
    m_items->SetHeaderSort(true);
    m_items->SetDefCellHeight(21);
    connect(m_items, &CGridCtrl::notify, this, &CDlgPlan::OnItemsNotify);
}

bool CDlgPlan::MayUseStandard(CStandardRecord *standard)
{
    return m_module.Parameters().stdRight == 0 || m_module.Cache().HasStdRight(standard->GetId());
}

void CDlgPlan::FillStandards(const QString &categoryId)
{
    m_standards->DeleteNonFixedRows();
    QList<CStandardRecord *> &standards = m_module.Standards().GetStandards();
    if (categoryId.isEmpty()) {
        for (CCategoryRecord *category : m_module.Cache().GetCategories(true)) {
            if (category->GetType() != 0)
                continue;
            for (CStandardRecord *standard : standards) {
                if (standard->GetCategory() == category->GetId() && MayUseStandard(standard))
                    AddStandardRow(standard);
            }
        }
    } else {
        for (CStandardRecord *standard : standards) {
            if ((standard->GetCategory() == categoryId
                 || m_module.Cache().IsCategoryUnder(standard->GetCategory(), categoryId))
                && MayUseStandard(standard))
                AddStandardRow(standard);
        }
    }
    m_standards->Refresh();
}

void CDlgPlan::AddStandardRow(CStandardRecord *standard)
{
    const int row = m_standards->InsertRow(standard->GetShowName(m_module.Options().bShowAlias));
    m_standards->SetRowHeight(row, 18);
    m_standards->SetCellName(row, 0, standard->GetId());
    m_standards->SetItemData(row, 0, reinterpret_cast<intptr_t>(standard));
    m_standards->SetItemText(row, 1, FormatAmount(standard->GetPriceByLevel(m_priceLevel)));
    m_standards->SetItemData(row, 1, kPlanDlgStandardRow);
    m_standards->SetItemFormat(row, 1, GridFormat::Right | GridFormat::VCenter | GridFormat::SingleLine);
}

void CDlgPlan::FillPackages()
{
    m_standards->DeleteNonFixedRows();
    for (CChargePackageRecord *package : m_module.Cache().GetPackages(true)) {
        const int row = m_standards->InsertRow(package->GetName());
        m_standards->SetRowHeight(row, 18);
        m_standards->SetCellName(row, 0, package->GetId());
        m_standards->SetItemData(row, 0, reinterpret_cast<intptr_t>(package));
        m_standards->SetItemData(row, 1, 0);
    }
    m_standards->Refresh();
}

void CDlgPlan::FillSearchBox()
{
    const QRect query = Control(2175)->geometry();
    m_search = new CPindlow(this);
    m_search->Create(QRect(query.right() + 1, query.top() - 5, 200, 24), this, 2000);
    m_search->setObjectName(QStringLiteral("2000"));
    m_controls.insert(2000, m_search);
    m_search->SetNumOfReturn(6);
    m_search->SetListHeightWidth(400, 540);
    m_search->SetWidthString(QStringLiteral("120|320|80"));
    m_search->SetSearchOrder(QStringLiteral("4|2|5|1"));
    connect(m_search, &CPindlow::pindlowSelect, this, [this](int, const QString &id) { OnStandardPicked(id); });
    QList<CStandardRecord *> &standards = m_module.Standards().GetStandards();
    for (CCategoryRecord *category : m_module.Cache().GetCategories(true)) {
        if (category->GetType() != 0)
            continue;
        for (CStandardRecord *standard : standards) {
            if (standard->GetCategory() != category->GetId() || !MayUseStandard(standard))
                continue;
            m_search->AddString(QStringLiteral("%1|%2|￥%3|%4|%5|%6")
                                    .arg(category->GetName(), standard->GetName(),
                                         QString::number(standard->GetPriceByLevel(m_priceLevel), 'f', 2),
                                         standard->GetSpell(), standard->GetNo(), standard->GetId()));
        }
    }
}

void CDlgPlan::OnTreeSelChanged()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    if (!item->parent())
        FillStandards(QString());
    else if (CCategoryRecord *category = PlanDlgCategoryOf(item))
        FillStandards(category->GetId());
    else
        FillPackages();
}

void CDlgPlan::OnStandardsNotify(const NM_GRIDVIEW &nm)
{
    if (nm.code == NM_DBLCLK && nm.iRow > 0)
        OnStandardDblClk(nm.iRow);
}

void CDlgPlan::OnStandardDblClk(int row)
{
    if (row <= 0 || row >= m_standards->GetRowCount())
        return;
    const intptr_t data = m_standards->GetItemData(row, 0);
    if (m_standards->GetItemData(row, 1) == kPlanDlgStandardRow) {
        AddItem(reinterpret_cast<CStandardRecord *>(data), QStringLiteral("1"));
    } else if (auto *package = reinterpret_cast<CChargePackageRecord *>(data)) {
        for (const auto &[id, quantity] : CDlg_Charge::PackageEntries(package->GetDetail())) {
            if (CStandardRecord *standard = m_module.Standards().FindStandard(id))
                AddItem(standard, quantity);
        }
    }
    m_items->Refresh();
    RecalcTotal();
}

void CDlgPlan::OnStandardPicked(const QString &standardId)
{
    bool shown = false;
    for (int row = 1; row < m_standards->GetRowCount(); ++row) {
        if (m_standards->GetCellName(row, 0) == standardId) {
            m_standards->SetFocusCell(row, 0);
            shown = true;
            break;
        }
    }
    CStandardRecord *standard = m_module.Standards().FindStandard(standardId);
    if (!standard)
        return;
    AddItem(standard, QStringLiteral("1"));
    if (!shown)
        AddStandardRow(standard);
    m_standards->Refresh();
    m_items->Refresh();
    RecalcTotal();
}

int CDlgPlan::AppendItemRow()
{
    const int row = m_items->InsertRow(QString::number(m_items->GetRowCount()));
    m_items->SetRowHeight(row, kItemRowHeight);
    for (int col : {kNo, kName, kUnit})
        m_items->SetItemState(row, col, m_items->GetItemState(row, col) | GVIS_READONLY);
    return row;
}

void CDlgPlan::SetToothCell(int row, const QString &standardId)
{
    auto *teeth = m_items->SetCellType<CGridCellTeech>(row, kTooth);
    if (m_module.Parameters().stdRight != 0)
        teeth->SetValidPos(m_module.Cache().GetStdRightTeeth(standardId));
}

void CDlgPlan::ProtectByStandard(int row, CStandardRecord *standard)
{
    if (standard->GetCanedit() == 0) {
        m_items->SetItemBkColour(row, kPrice, kGrey);
        m_items->SetItemState(row, kPrice, m_items->GetItemState(row, kPrice) | GVIS_READONLY);
    }
    if ((standard->GetDiscount() & kPlanDlgByTeethBit) != 0) {
        m_items->SetItemBkColour(row, kQuantity, kGrey);
        m_items->SetItemState(row, kQuantity, m_items->GetItemState(row, kQuantity) | GVIS_READONLY);
    }
}

void CDlgPlan::ProtectRow(int row)
{
    for (int col = 0; col < m_items->GetColumnCount(); ++col)
        m_items->SetItemState(row, col, m_items->GetItemState(row, col) | GVIS_READONLY);
}

void CDlgPlan::AddItem(CStandardRecord *standard, const QString &quantity)
{
    if (!standard)
        return;
    const int row = AppendItemRow();
    m_items->SetCellName(row, kHidStdId, standard->GetId());
    m_items->SetCellName(row, kHidTopCategory, m_module.Cache().GetTopCategoryId(standard->GetCategory()));
    m_items->SetCellName(row, kHidStandard, standard->GetName());
    m_items->SetCellName(row, kHidAlias, standard->GetAlias());
    m_items->SetCellName(row, kHidCategory, standard->GetCategory());
    m_items->SetCellName(row, kHidFinance, standard->GetFinance());
    m_items->SetItemData(row, kNo, reinterpret_cast<intptr_t>(standard));
    m_items->SetItemData(row, kUnit, 1);
    m_items->SetItemText(row, kName, standard->GetShowName(m_module.Options().bShowAlias));
    m_items->SetItemText(row, kUnit, standard->GetUnit());
    const double price = standard->GetPriceByLevel(m_priceLevel);
    m_items->SetItemText(row, kPrice, FormatAmount(price));
    const QString count = (standard->GetDiscount() & kPlanDlgByTeethBit) != 0 ? QStringLiteral("0") : quantity;
    m_items->SetItemText(row, kQuantity, count);
    m_items->SetItemText(row, kAmount, FormatAmount(count.toInt() * price));
    SetToothCell(row, standard->GetId());
    ProtectByStandard(row, standard);
    m_items->SetCellType<CGridCellDateTime>(row, kPlanDate);
    m_items->SetItemText(row, kPlanDate, QString());
    RecalcTotal();
}

void CDlgPlan::AddSavedItemRow(const PlanQueries::PlanItem &item)
{
    const int row = AppendItemRow();
    m_items->SetCellName(row, kHidStdId, item.stdid);
    m_items->SetCellName(row, kHidItemId, item.id);
    m_items->SetCellName(row, kHidTopCategory, item.cateid);
    m_items->SetCellName(row, kHidStandard, item.standard);
    m_items->SetCellName(row, kHidAlias, item.alias);
    m_items->SetCellName(row, kHidCategory, item.finance);
    m_items->SetCellName(row, kHidFinance, item.finance2);
    CStandardRecord *standard = m_module.Standards().FindStandard(item.stdid);
    m_items->SetItemData(row, kNo, reinterpret_cast<intptr_t>(standard));
    m_items->SetItemData(row, kUnit, 0);
    const bool alias = m_module.Options().bShowAlias && !item.alias.isEmpty();
    m_items->SetItemText(row, kName, alias ? item.alias : item.standard);
    m_items->SetItemText(row, kUnit, item.unit);
    m_items->SetItemText(row, kPrice, FormatAmount(item.price));
    m_items->SetItemText(row, kQuantity, QString::number(item.quantity));
    m_items->SetItemText(row, kAmount, FormatAmount(item.sum));
    m_items->SetItemText(row, kChargeDate, ListDate(item.state));
    SetToothCell(row, item.stdid);
    m_items->SetCellName(row, kHidTooth, item.tooth);
    auto *date = m_items->SetCellType<CGridCellDateTime>(row, kPlanDate);
    const QDate planned = QDate::fromString(item.date, QStringLiteral("yyyy-MM-dd"));
    if (planned.isValid())
        date->SetTime(planned.startOfDay());
    else
        m_items->SetItemText(row, kPlanDate, QString());
    if (standard)
        ProtectByStandard(row, standard);
    if (!standard || !item.state.isEmpty())
        ProtectRow(row);   // a stopped or deleted standard, or a charged item
}

void CDlgPlan::LoadItems()
{
    m_loadedItems.clear();
    if (!PlanQueries::LoadItems(m_busSend, m_plan->GetId(), &m_loadedItems))
        return;
    for (const PlanQueries::PlanItem &item : m_loadedItems)
        AddSavedItemRow(item);
    m_items->Refresh();
    RecalcTotal();
}

bool CDlgPlan::Reload()
{
    m_removals.clear();
    m_items->DeleteNonFixedRows();
    if (m_isNew) {
        m_items->Refresh();
        RecalcTotal();
        return true;
    }
    std::unique_ptr<CTreatPlanRecord> stored(PlanQueries::LoadPlan(m_busSend, m_plan->GetId()));
    if (!stored)
        return false;
    m_plan = std::move(stored);
    SetControlText(Control(3024), m_plan->GetName());
    static_cast<QPlainTextEdit *>(Control(2018))->setPlainText(m_plan->GetRemark());
    FillStaff(2023, m_doctors, m_plan->GetDoctor());
    FillStaff(12011, m_counsellors, m_plan->GetCounselor());
    auto *types = static_cast<QComboBox *>(Control(1107));
    types->setCurrentIndex(types->findText(m_plan->GetType()));
    const QDate date = QDate::fromString(m_plan->GetDate().left(10), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        static_cast<QDateEdit *>(Control(12013))->setDate(date);
    LoadItems();
    return true;
}

void CDlgPlan::OnItemsNotify(const NM_GRIDVIEW &nm)
{
    if (nm.code == GVN_ENDLABELEDIT)
        OnGridEndEdit(nm.iRow, nm.iColumn);
}

void CDlgPlan::OnGridEndEdit(int row, int column)
{
    if (row <= 0 || row >= m_items->GetRowCount())
        return;
    auto *standard = reinterpret_cast<CStandardRecord *>(m_items->GetItemData(row, kNo));
    if (column == kTooth) {
        m_items->SetItemData(row, kUnit, 1);
        if (standard && (standard->GetDiscount() & kPlanDlgByTeethBit) != 0) {
            const int count = int(m_items->GetCellName(row, kHidTooth).size() / 3);
            m_items->SetItemText(row, kQuantity, QString::number(count));
            m_items->SetItemText(row, kAmount,
                                 QString::number(count * Number(m_items->GetItemText(row, kPrice)), 'f', 2));
            RecalcTotal();
        }
        m_items->Refresh();
        return;
    }
    if (column < kPrice || column > kPlanDate)
        return;
    // Marked changed even when refused: the save refuses it until it is mended.
    m_items->SetItemData(row, kUnit, 1);
    if (IsTypedFigure(column)) {
        const QString refusal = PlanCellRefusal(m_items->GetItemText(row, column), column);
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal, QString::fromUtf8(kPlanDlgCaption));
            return;
        }
    }
    if (column == kPrice || column == kQuantity) {
        const double amount = Number(m_items->GetItemText(row, kQuantity)) * Number(m_items->GetItemText(row, kPrice));
        m_items->SetItemText(row, kAmount, QString::number(amount, 'f', 2));
    }
    m_items->Refresh();
    RecalcTotal();
}

// Every typed price, quantity and sum of the lines to be stored, checked
// again: a refused one named with its row, and nothing stored.
bool CDlgPlan::TypedFiguresValid()
{
    for (int row = 1; row < m_items->GetRowCount(); ++row) {
        if (m_items->GetItemData(row, kUnit) != 1)
            continue;
        for (int column : {kPrice, kQuantity, kAmount}) {
            const QString refusal = PlanCellRefusal(m_items->GetItemText(row, column), column);
            if (refusal.isEmpty())
                continue;
            ShowMessageBox(QStringLiteral("第%1行【%2】：%3").arg(row).arg(m_items->GetItemText(0, column), refusal),
                           QString::fromUtf8(kPlanDlgCaption));
            m_items->SetFocusCell(row, column);
            return false;
        }
    }
    return true;
}

void CDlgPlan::RecalcTotal()
{
    double total = 0;
    for (int row = 1; row < m_items->GetRowCount(); ++row)
        total += Number(m_items->GetItemText(row, kAmount));
    SetControlText(Control(2015), FormatAmount(total));
}

void CDlgPlan::OnDeleteItem()
{
    const int row = m_items->FocusRow();
    if (row <= 0 || row >= m_items->GetRowCount())
        return;
    if (!m_items->GetItemText(row, kChargeDate).isEmpty()) {
        ShowMessageBox(QStringLiteral("该治疗明细已收费，不能删除!"), QString::fromUtf8(kPlanDlgCaption));
        return;
    }
    const QString id = m_items->GetCellName(row, kHidItemId);
    if (!id.isEmpty())
        m_removals << id;
    m_items->DeleteRow(row);
    m_items->Refresh();
    RecalcTotal();
}

void CDlgPlan::OnSave()
{
    const CSavePass pass(this);
    if (!pass)
        return;
    const QString caption = QString::fromUtf8(kPlanDlgCaption);
    const QString name = Text(3024);
    if (name.isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入治疗计划名称！"), caption);
        return;
    }
    auto *types = static_cast<QComboBox *>(Control(1107));
    if (types->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("请计划分类！"), caption);
        return;
    }
    // The record keeps its old values until the save gets that far; the
    // copy keeps what was read, so only the columns changed here are written.
    CTreatPlanRecord draft(*m_plan);
    draft.SetName(name);
    draft.SetType(types->currentText());
    draft.SetRemark(Text(2018));
    for (auto [id, setter] : {std::pair{2023, &CTreatPlanRecord::SetDoctor}, std::pair{12011, &CTreatPlanRecord::SetCounselor}}) {
        auto *combo = static_cast<QComboBox *>(Control(id));
        if (const auto *worker = static_cast<const WORKER_ITEM *>(combo->currentData().value<void *>()))
            (draft.*setter)(worker->id);
    }
    draft.SetDate(static_cast<QDateEdit *>(Control(12013))->date().toString(QStringLiteral("yyyy-MM-dd")));

    if (!TypedFiguresValid())
        return;
    QList<PlanQueries::PlanItem> changed;
    QList<int> changedRows;
    for (int row = 1; row < m_items->GetRowCount(); ++row) {
        if (m_items->GetItemData(row, kUnit) != 1)
            continue;
        PlanQueries::PlanItem item;
        item.id = m_items->GetCellName(row, kHidItemId);
        item.standard = m_items->GetCellName(row, kHidStandard);
        item.alias = m_items->GetCellName(row, kHidAlias);
        item.cateid = m_items->GetCellName(row, kHidTopCategory);
        item.finance = m_items->GetCellName(row, kHidCategory);
        item.unit = m_items->GetItemText(row, kUnit);
        item.price = Number(m_items->GetItemText(row, kPrice));
        item.quantity = int(ParseAmount(m_items->GetItemText(row, kQuantity), PlanCellRule(kQuantity)).value_or(0));
        item.sum = Number(m_items->GetItemText(row, kAmount));
        item.tooth = m_items->GetCellName(row, kHidTooth);
        item.finance2 = m_items->GetCellName(row, kHidFinance);
        item.stdid = m_items->GetCellName(row, kHidStdId);
        item.date = m_items->GetItemText(row, kPlanDate);
        item.code = row;   // the grid row at this save
        changed << item;
        changedRows << row;
    }
    // The editor stays painted while the plan waits for the server.
    using PlanQueries::SaveResult;
    const PFN_BUS_SEND busSend = m_busSend;
    const bool isNew = m_isNew;
    const QList<PlanQueries::PlanItem> &loaded = m_loadedItems;
    const QStringList &removals = m_removals;
    CSaveWait wait(this, busSend);
    const SaveResult result = wait.RunFor<SaveResult>(
        [&] { return PlanQueries::SavePlan(busSend, draft, isNew, changed, loaded, removals); },
        {SaveResult::Failed, SaveResult::NoConnection});
    switch (result) {
    case PlanQueries::SaveResult::NoConnection:
        ShowMessageBox(wait.FailureText(), caption);
        return;
    case PlanQueries::SaveResult::PatientGone:
        ShowMessageBox(QString::fromUtf8(kPatientGoneText), caption);
        return;
    case PlanQueries::SaveResult::WorkerGone:
        ShowMessageBox(QString::fromUtf8(kWorkerGoneText), caption);
        return;
    case PlanQueries::SaveResult::DuplicateName:
        ShowMessageBox(QStringLiteral("该患者已存在名称为: %1 的治疗计划了，请重新输入治疗计划名称!").arg(name), caption);
        return;
    case PlanQueries::SaveResult::Failed: {
        // Nothing was stored; the user's lines stay for another try.
        CTpDetailRecord line;
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText()
                                            : RefusedTextOr(wait.FailureText(), {&draft, &line}, QStringLiteral("方案保存失败!")),
                       caption);
        return;
    }
    case PlanQueries::SaveResult::ChangedElsewhere:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), caption);
        if (!Reload())
            reject();
        return;
    case PlanQueries::SaveResult::Saved:
        break;
    }
    *m_plan = draft;
    for (int i = 0; i < changedRows.size(); ++i) {
        if (!changed[i].id.isEmpty()) {
            m_items->SetCellName(changedRows[i], kHidItemId, changed[i].id);
            m_items->SetItemData(changedRows[i], kUnit, 0);
        }
    }
    m_removals.clear();
    ShowMessageBox(QStringLiteral("治疗计划保存成功!"), caption);
    accept();
}
