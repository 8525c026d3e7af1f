/*
 * Edits discount plans: a tree lists them, a form shows the chosen one, and a grid holds its
 * special discount items. Choosing a node loads the cached plan into the form, and saving goes
 * back through the duplicate check, the form reading, the store's write and then its publishing.
 * The enabled state of m_save doubles as the mark for unsaved changes, and m_filling keeps the
 * code's own filling of fields from setting it. m_rows runs parallel to the grid, with item i on
 * grid row i + 1 below the heading, so both must change together. An empty m_planId or a set
 * m_isNew makes the next save create a plan.
 */
#include "cdlgdiscount.h"

#include "amountvalidator.h"
#include "columnlimits.h"
#include "cdlgitem.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"
#include "planstore.h"
#include "systemtexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// ReadForm writes these two values into the plan's type, and ShowPlan and PlanImage compare
// against them, so changing one would make plans already stored show as the wrong kind.
constexpr int kEditorPlanTypeCard = 10;
constexpr int kEditorPlanTypePromotion = 11;
// One form serves the date edits, the stored text and the order check in ReadForm, which compares
// strings. It must stay fixed in width with the year first, or that comparison no longer follows
// the calendar.
constexpr const char *kPlanDateForm = "yyyy-MM-dd";
const QColor kDuplicateRow(236, 185, 185);
const QColor kFailedItem(255, 0, 0);

// The positions are used as plain numbers elsewhere: SetRowTexts fills columns 1 to 4, the
// duplicate check compares 1 and 2, and the colouring loops run from 0 to 5. Adding or moving a
// column means changing those too.
const ListGridColumn kPlanItemColumns[] = {{"", 0},        {"折扣类型", 90},      {"折扣内容", 155},
                                           {"折扣数量", 140}, {"折扣限制次数", 110}, {"是否修改", 0}};

// One runner is shared by all dialogs of the process and is created at the first call. While it is
// empty, Run falls back to the modal loop.
CDlgDiscount::Runner &PlanEditorRunner()
{
    static CDlgDiscount::Runner runner;
    return runner;
}

// The radio value decides how the sum reads: 1 is a rate, 2 a unit price after discount, and any
// other value an amount taken off. A sum of 85 gives "折扣率：85%" for radio 1 and "折后单价：85.00元" for
// radio 2.
QString PlanAmountText(int radio, double sum)
{
    switch (radio) {
    case 1:
        return QStringLiteral("折扣率：%1%").arg(sum, 0, 'f', 0);
    case 2:
        return QStringLiteral("折后单价：%1元").arg(sum, 0, 'f', 2);
    default:
        return QStringLiteral("优惠金额：%1元").arg(sum, 0, 'f', 2);
    }
}

// Zero times means no limit, whatever the span. Otherwise span 1 counts per year and any other
// span in total: 3 times with span 1 reads "每年限制 3 次", with span 0 "总共限制 3 次".
QString PlanLimitText(int times, int span)
{
    if (times == 0)
        return QStringLiteral("无限制");
    return (span == 1 ? QStringLiteral("每年限制 %1 次") : QStringLiteral("总共限制 %1 次")).arg(times);
}

// The numbers are indexes for TreeImage, which draws 4 and 7 in grey, so the two functions must
// agree. A type other than the card type gets the promotion picture.
int PlanImage(CMembercatRecord &plan)
{
    const bool active = plan.GetBActive() != 0;
    if (plan.GetType() == kEditorPlanTypeCard)
        return active ? 2 : 4;
    return active ? 5 : 7;
}

void Say(const char *text)
{
    ShowMessageBox(QString::fromUtf8(text), QString());
}

// Discount and point ratios keep four places.
constexpr AmountRule kPlanRatio = AmountRule::Quantity(4);

// The typed value of the edit, or the refusal told at it.
std::optional<double> TypedPlanNumber(QLineEdit *edit, AmountRule rule, const char *refusal = SystemText::kWrongAmount)
{
    // A refusal has already been told and the focus set when this returns empty, so callers just
    // give up without a second message.
    const std::optional<double> value = ParseAmount(edit->text(), rule);
    if (!value) {
        Say(refusal);
        edit->setFocus();
    }
    return value;
}

} // namespace

void CDlgDiscount::SetRunner(Runner runner)
{
    PlanEditorRunner() = std::move(runner);
}

// Folders for the two roots, cards for card types, tags for promotions; the
// inactive ones grey.
QPixmap CDlgDiscount::TreeImage(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const bool grey = index == 4 || index == 7;
    p.setPen(QPen(grey ? QColor(120, 120, 120) : QColor(40, 70, 120), 1));
    if (index <= 1) {
        p.setBrush(index == 0 ? QColor(240, 200, 90) : QColor(120, 170, 220));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
    } else if (index <= 4) {
        p.setBrush(grey ? QColor(200, 200, 200) : QColor(230, 170, 80));
        p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
        p.fillRect(QRectF(2, 6, 12, 2), grey ? QColor(150, 150, 150) : QColor(60, 60, 60));
    } else {
        p.setBrush(grey ? QColor(200, 200, 200) : QColor(220, 80, 80));
        const QPointF tag[] = {{1.5, 8}, {7, 2.5}, {14.5, 2.5}, {14.5, 10}, {8, 14.5}};
        p.drawPolygon(tag, 5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(11.5, 5.5), 1.2, 1.2);
    }
    return pixmap;
}

CDlgDiscount::CDlgDiscount(PFN_BUS_SEND busSend, CPlanCache &cache, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
    , m_store(std::make_unique<CPlanStore>(busSend, cache))
    , m_mgr(std::make_unique<CGridMgr>())
{
    // Starts at 0, so if the question leaves it untouched the dialog behaves as one outside the
    // head office. The answer must be known before FillTree, which names the second root by it.
    int32_t headOffice = 0;
    BusSend<PM_SETTING_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    m_isHeadOffice = headOffice != 0;
    // The order matters: FillTree and ResetForm work on widgets created here, and the grid set up
    // here needs m_mgr, which the initialiser list has already made.
    BuildControls();
    FillTree();
    ResetForm(false);
}

// The grid goes before the manager it works with.
CDlgDiscount::~CDlgDiscount()
{
    delete m_grid;
}

int CDlgDiscount::Run()
{
    return PlanEditorRunner() ? PlanEditorRunner()(*this) : exec();
}

void CDlgDiscount::BuildControls()
{
    setWindowTitle(QStringLiteral("折扣方案设置"));
    auto *top = new QHBoxLayout(this);
    auto *treeSide = new QVBoxLayout;
    treeSide->addWidget(new QLabel(QStringLiteral("折扣方案列表"), this));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tree2112"));
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(16, 16));
    treeSide->addWidget(m_tree, 1);
    m_newPlan = new QPushButton(QStringLiteral("新增方案"), this);
    m_newPlan->setObjectName(QStringLiteral("button2113"));
    treeSide->addWidget(m_newPlan);
    top->addLayout(treeSide, 2);

    auto *side = new QVBoxLayout;
    auto *form = new QGridLayout;
    BuildForm(form);
    side->addLayout(form);
    auto *caption = new QLabel(QStringLiteral("特殊折扣内容"), this);
    caption->setObjectName(QStringLiteral("static2126"));
    side->addWidget(caption);
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(0, 0, 560, 180), this, 3100);
    m_grid->setObjectName(QStringLiteral("grid3100"));
    ListGrid::Setup(m_grid, m_mgr.get(), kPlanItemColumns);
    side->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    // Each entry holds the address of a member pointer, so the loop both creates the button and
    // stores it in its member. The number becomes part of the object name: 2110 gives
    // "button2110".
    const std::pair<QPushButton **, std::pair<int, const char *>> buttonDefs[] = {
        {&m_addItem, {1004, "新增特殊折扣"}}, {&m_deleteItem, {1005, "删除特殊折扣"}},
        {&m_save, {2110, "保存方案"}},        {&m_deletePlan, {2111, "删除方案"}}};
    for (const auto &def : buttonDefs) {
        *def.first = new QPushButton(QString::fromUtf8(def.second.second), this);
        (*def.first)->setObjectName(QStringLiteral("button%1").arg(def.second.first));
        (*def.first)->setAutoDefault(false);
        buttons->addWidget(*def.first);
    }
    side->addLayout(buttons);
    top->addLayout(side, 5);
    resize(900, 560);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CDlgDiscount::OnCurrentNodeChanged);
    connect(m_newPlan, &QPushButton::clicked, this, &CDlgDiscount::NewPlan);
    connect(m_save, &QPushButton::clicked, this, &CDlgDiscount::Save);
    connect(m_deletePlan, &QPushButton::clicked, this, &CDlgDiscount::DeletePlan);
    connect(m_addItem, &QPushButton::clicked, this, &CDlgDiscount::AddItem);
    // The focus row is read at the click, not when connecting. It may be the heading or no row,
    // which DeleteItem turns away itself.
    connect(m_deleteItem, &QPushButton::clicked, this, [this] { DeleteItem(m_grid->FocusRow()); });
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK && nm.iRow > 0)
            EditItem(nm.iRow);
    });
}

// The edits and dates are connected to Modified here, but BuildControls creates m_save after this
// returns. Starting values therefore belong in ResetForm; changing a connected field here could
// reach for a button that does not exist yet.
void CDlgDiscount::BuildForm(QGridLayout *form)
{
    const auto edit = [this](int id) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edit%1").arg(id));
        connect(e, &QLineEdit::textChanged, this, &CDlgDiscount::Modified);
        return e;
    };
    const auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), this); };
    m_name = edit(2002);
    m_active = new QCheckBox(QStringLiteral("启用"), this);
    m_active->setObjectName(QStringLiteral("check2108"));
    m_feeRatio = edit(2046);
    m_card = new QRadioButton(QStringLiteral("会员卡"), this);
    m_card->setObjectName(QStringLiteral("radio2103"));
    m_pointRatio = edit(2013);
    m_promotion = new QRadioButton(QStringLiteral("促销优惠"), this);
    m_promotion->setObjectName(QStringLiteral("radio2104"));
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(m_card);
    kinds->addButton(m_promotion);
    m_start = new QDateEdit(this);
    m_end = new QDateEdit(this);
    m_start->setObjectName(QStringLiteral("date2105"));
    m_end->setObjectName(QStringLiteral("date2106"));
    for (QDateEdit *date : {m_start, m_end}) {
        date->setDisplayFormat(QString::fromUtf8(kPlanDateForm));
        date->setCalendarPopup(true);
        connect(date, &QDateEdit::dateChanged, this, &CDlgDiscount::Modified);
    }
    m_times = edit(2043);
    m_usedTimes = edit(2045);
    m_usedTimes->setReadOnly(true);
    m_max = edit(2044);
    CAmountValidator::Attach(m_feeRatio, kPlanRatio);
    CAmountValidator::Attach(m_pointRatio, kPlanRatio);
    CAmountValidator::Attach(m_max, AmountRule::Payment());
    CAmountValidator::Attach(m_times, CDlgItem::kTimesRule);
    CColumnLimits::Apply(m_busSend, QStringLiteral("membercat"), {std::pair{m_name, "catname"}});
    m_round = new QCheckBox(QStringLiteral("折后金额保留整数"), this);
    m_round->setObjectName(QStringLiteral("check2107"));

    form->addWidget(label("方案名称"), 0, 0);
    form->addWidget(m_name, 0, 1, 1, 2);
    form->addWidget(m_active, 0, 3);
    form->addWidget(label("整单折扣率"), 1, 0);
    form->addWidget(m_feeRatio, 1, 1);
    form->addWidget(label("%   例如：90%=九折，0%=免费，100%=全额"), 1, 2, 1, 3);
    form->addWidget(m_card, 2, 0);
    form->addWidget(label("积分系数"), 2, 1);
    form->addWidget(m_pointRatio, 2, 2);
    form->addWidget(label("会员积分 = 消费额 * 积分系数"), 2, 3, 1, 2);
    form->addWidget(m_promotion, 3, 0);
    form->addWidget(label("促销时间从"), 3, 1);
    form->addWidget(m_start, 3, 2);
    form->addWidget(label("至"), 3, 3);
    form->addWidget(m_end, 3, 4);
    form->addWidget(label("时间一致则不限制时间"), 4, 2, 1, 3);
    form->addWidget(label("限制次数"), 5, 1);
    form->addWidget(m_times, 5, 2);
    form->addWidget(label("0表示不限制次数   已使用次数"), 5, 3);
    form->addWidget(m_usedTimes, 5, 4);
    form->addWidget(label("最大折扣金额"), 6, 1);
    form->addWidget(m_max, 6, 2);
    form->addWidget(label("元  0表示不限制金额"), 6, 3);
    form->addWidget(m_round, 6, 4);

    // These use clicked, which setChecked does not emit, so checking a radio or box from code
    // neither switches the kind nor marks a change. The text and date signals do fire for changes
    // made by code, which is why m_filling is needed for them.
    connect(m_card, &QRadioButton::clicked, this, [this] { ApplyKind(false); });
    connect(m_promotion, &QRadioButton::clicked, this, [this] { ApplyKind(true); });
    connect(m_round, &QCheckBox::clicked, this, &CDlgDiscount::Modified);
    connect(m_active, &QCheckBox::clicked, this, &CDlgDiscount::Modified);
}

// Enabling the button is what records an unsaved change: AskUnsaved looks at nothing else. Code
// that fills the form must hold m_filling, or merely opening a plan would count as editing it.
void CDlgDiscount::Modified()
{
    if (!m_filling)
        m_save->setEnabled(true);
}

// Opens the fields of one kind and closes those of the other without clearing them. ReadForm then
// reads the fields of the checked kind, so text left in a closed field does no harm to the saving.
void CDlgDiscount::ApplyKind(bool promotion)
{
    m_times->setEnabled(promotion);
    m_start->setEnabled(promotion);
    m_end->setEnabled(promotion);
    m_pointRatio->setEnabled(!promotion);
    Modified();
}

void CDlgDiscount::FillTree()
{
    // Clearing and filling would otherwise run OnCurrentNodeChanged on nodes that are coming and
    // going. As no signal gets out, the caller has to bring the form in line itself, as the
    // constructor does with ResetForm.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    // Must be created first: OnSaved finds this root as top-level item 0. The second root may be
    // dropped again when it has no plans, this one stays even when empty.
    auto *local = new QTreeWidgetItem(m_tree, {QStringLiteral("本地方案")});
    local->setIcon(0, TreeImage(0));
    auto *other = new QTreeWidgetItem(m_tree, {m_isHeadOffice ? QStringLiteral("总部方案") : QStringLiteral("外部方案")});
    other->setIcon(0, TreeImage(1));
    for (const PlanEntry &plan : m_cache.Plans().List(true))
        AddPlanNode(plan->GetBEdit() == 1 ? local : other, *plan);
    local->setExpanded(true);
    other->setExpanded(true);
    if (other->childCount() == 0)
        delete other;
    m_tree->setCurrentItem(nullptr);
}

QTreeWidgetItem *CDlgDiscount::AddPlanNode(QTreeWidgetItem *parent, CMembercatRecord &plan)
{
    auto *node = new QTreeWidgetItem(parent);
    ShowPlanNode(node, plan);
    return node;
}

void CDlgDiscount::ShowPlanNode(QTreeWidgetItem *node, CMembercatRecord &plan)
{
    node->setText(0, QStringLiteral("%1   [%2%]").arg(plan.GetCatName()).arg(plan.GetFeeRatio(), 0, 'f', 0));
    node->setIcon(0, TreeImage(PlanImage(plan)));
    // The id ties a node to its plan. The two roots never get one, and that is how
    // OnCurrentNodeChanged tells them from plans.
    node->setData(0, Qt::UserRole, plan.GetId());
}

void CDlgDiscount::SelectPlan(const QString &planId)
{
    if (planId.isEmpty()) {
        m_tree->setCurrentItem(nullptr);
        return;
    }
    // Making the node current fires OnCurrentNodeChanged, which loads the plan, so nothing more is
    // needed here. An id that is not in the tree leaves the selection as it was.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == planId) {
            m_tree->setCurrentItem(*it);
            return;
        }
    }
}

// The question first; "No, stay" puts the old node back.
void CDlgDiscount::OnCurrentNodeChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // The tree has already moved when this signal arrives, so staying means setting the previous
    // node again. The signals are blocked for that, or this method would run once more and repeat
    // the question.
    if (!AskUnsaved()) {
        const QSignalBlocker block(m_tree);
        m_tree->setCurrentItem(previous);
        return;
    }
    const QString id = current ? current->data(0, Qt::UserRole).toString() : QString();
    const PlanEntry plan = id.isEmpty() ? nullptr : m_cache.FindPlan(id);
    // A root, no node at all, and a plan no longer in the cache all end here with a cleared,
    // disabled form.
    if (!plan) {
        m_planId.clear();
        ResetForm(false);
        m_isNew = true;
        return;
    }
    ShowPlan(plan);
}

void CDlgDiscount::ResetForm(bool enable)
{
    // Clearing edits and setting dates emits change signals, so the flag covers the whole method.
    // It is lowered at the end, and a caller that goes on filling must raise it again.
    m_filling = true;
    for (QLineEdit *edit : {m_name, m_times, m_max, m_usedTimes, m_feeRatio, m_pointRatio})
        edit->clear();
    for (QWidget *w : std::initializer_list<QWidget *>{m_name, m_feeRatio, m_pointRatio, m_card, m_promotion, m_round,
                                                       m_active, m_addItem, m_deleteItem, m_deletePlan, m_max})
        w->setEnabled(enable);
    // Disabled whatever enable says: an enabled form starts as a card plan with nothing to save,
    // and the promotion fields wait for ApplyKind(true).
    for (QWidget *w : std::initializer_list<QWidget *>{m_save, m_times, m_start, m_end})
        w->setEnabled(false);
    m_card->setChecked(enable);
    if (!enable) {
        // A button group keeps one radio checked unless it lets go.
        m_card->setAutoExclusive(false);
        m_card->setChecked(false);
        m_card->setAutoExclusive(true);
    }
    m_round->setChecked(false);
    m_active->setChecked(true);
    // Both dates get the same day, which ReadForm takes as no time limit. The day comes from the
    // host's clock through the bus.
    const QDate today = HostNow(m_busSend).date();
    m_start->setDate(today);
    m_end->setDate(today);
    SetReadOnly(false);
    // One row remains because row 0 is the heading. m_rows is emptied with it, otherwise grid rows
    // and items would no longer match.
    m_grid->SetRowCount(1);
    m_rows.clear();
    m_grid->Refresh();
    m_filling = false;
}

// The two directions are not mirror images: lifting the lock only clears the read-only flag of the
// edits, while setting it also disables buttons and choices. ResetForm enables those again before
// the next plan is shown.
void CDlgDiscount::SetReadOnly(bool readOnly)
{
    for (QLineEdit *edit : {m_name, m_feeRatio, m_pointRatio, m_times, m_max})
        edit->setReadOnly(readOnly);
    if (!readOnly)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{m_round, m_card, m_promotion, m_addItem, m_deleteItem, m_save})
        w->setEnabled(false);
}

void CDlgDiscount::ShowPlan(const PlanEntry &plan)
{
    m_isNew = false;
    m_planId = plan->GetId();
    ResetForm(true);
    // Raised again because ResetForm has just lowered it, and the fields filled below would
    // otherwise mark the plan as changed.
    m_filling = true;
    m_name->setText(plan->GetCatName());
    m_feeRatio->setText(QString::number(plan->GetFeeRatio(), 'f', 0));
    const bool promotion = plan->GetType() == kEditorPlanTypePromotion;
    if (promotion) {
        m_promotion->setChecked(true);
        const QDate start = QDate::fromString(plan->GetStart(), QString::fromUtf8(kPlanDateForm));
        // Without a valid start both edits keep today's date from ResetForm. Equal dates mean no
        // limit, so an unlimited promotion shown this way is saved as unlimited again.
        if (start.isValid()) {
            m_start->setDate(start);
            m_end->setDate(QDate::fromString(plan->GetEnd(), QString::fromUtf8(kPlanDateForm)));
        }
        m_times->setText(QString::number(plan->GetTimes()));
        m_usedTimes->setText(QString::number(plan->GetUsedTimes()));
        // Needed because setChecked does not emit clicked. The card branch has no such call, since
        // ResetForm already leaves the fields set for a card.
        ApplyKind(true);
    } else {
        m_pointRatio->setText(QString::number(plan->GetPointRatio(), 'f', 2));
    }
    m_max->setText(QString::number(plan->GetMax(), 'f', 2));
    m_round->setChecked(plan->GetBRound() != 0);
    m_active->setChecked(plan->GetBActive() != 0);
    // A plan with bEdit 0 comes from outside and is locked here, except at the head office, where
    // such plans are created.
    if (plan->GetBEdit() == 0 && !m_isHeadOffice)
        SetReadOnly(true);
    // EditItem overwrites the record held by the row, so the row gets what EditCopy returns and
    // not the cache's own entry.
    for (const DiscountItemEntry &item : m_cache.ListPlanItems(m_planId))
        AppendRow(CPlanStore::EditCopy(item), false);
    m_grid->Refresh();
    m_save->setEnabled(false);
    m_filling = false;
}

// Answering no lets the caller go on and lose the changes; answering yes returns the result of
// Save. False thus means that a wanted save did not succeed, and the callers then stay where they
// are.
bool CDlgDiscount::AskUnsaved()
{
    if (!m_save->isEnabled())
        return true;
    const PlanEntry plan = m_planId.isEmpty() ? nullptr : m_cache.FindPlan(m_planId);
    const QString question = plan ? QStringLiteral("折扣方案尚未保存，是否需要保存：%1 的修改吗？").arg(plan->GetCatName())
                                  : QStringLiteral("需要保存新增方案：%1 吗？").arg(m_name->text());
    if (!AskYesNo(question, QStringLiteral("提示")))
        return true;
    return Save();
}

void CDlgDiscount::NewPlan()
{
    // With a current node, clearing it makes OnCurrentNodeChanged ask about unsaved changes, and a
    // node that is still current afterwards shows the refusal. Without one no signal would fire,
    // so the question is asked directly.
    if (m_tree->currentItem()) {
        m_tree->setCurrentItem(nullptr);
        if (m_tree->currentItem())
            return;   // the user stayed with the unsaved plan
    } else if (!AskUnsaved()) {
        return;
    }
    ResetForm(true);
    m_name->setFocus();
    m_planId.clear();
    m_isNew = true;
}

void CDlgDiscount::SetRowTexts(int row, CDiscountItemRecord &item)
{
    m_grid->SetItemText(row, 1, CPlanCache::DiscountTypeName(item.GetType()));
    m_grid->SetItemText(row, 2, item.GetItem());
    m_grid->SetItemText(row, 3, PlanAmountText(item.GetRadio(), item.GetSum()));
    m_grid->SetItemText(row, 4, PlanLimitText(item.GetTimes(), item.GetSpan()));
}

// Grid row and m_rows entry are added as a pair, and SetRowTexts needs the row to exist. The new
// row must be the last one, since the rest of the dialog finds its record at row - 1.
void CDlgDiscount::AppendRow(const DiscountItemEntry &record, bool changed)
{
    const int row = m_grid->InsertRow(QString());
    m_rows.push_back({record, changed});
    SetRowTexts(row, *record);
}

// The record joins the grid after the editor is accepted; on cancel it is simply dropped. Nothing
// is stored yet: the empty id and the changed flag make Save write it as a new item.
void CDlgDiscount::AddItem()
{
    auto record = std::make_shared<CDiscountItemRecord>();
    CDlgItem editor(m_busSend, *record, this);
    if (editor.Run() != QDialog::Accepted)
        return;
    AppendRow(record, true);
    m_grid->Refresh();
    m_save->setEnabled(true);
}

// The editor works on a copy, so "退出" leaves the row as it was.
void CDlgDiscount::EditItem(int row)
{
    // Row 0 is the heading. With three items rows 1 to 3 pass, and row 3 is m_rows[2].
    if (row <= 0 || row > int(m_rows.size()))
        return;
    ItemRow &itemRow = m_rows[row - 1];
    auto copy = std::make_shared<CDiscountItemRecord>();
    copy->CopyValues(itemRow.record.get());
    CDlgItem editor(m_busSend, *copy, this);
    if (editor.Run() != QDialog::Accepted)
        return;
    itemRow.record->CopyValues(copy.get());
    itemRow.changed = true;
    SetRowTexts(row, *itemRow.record);
    m_grid->Refresh();
    m_save->setEnabled(true);
}

void CDlgDiscount::DeleteItem(int row)
{
    if (row <= 0 || row > int(m_rows.size()))
        return;
    if (!AskYesNo(QStringLiteral("您确实要删除选中的折扣条目吗？"), QStringLiteral("提示")))
        return;
    ItemRow &itemRow = m_rows[row - 1];
    const QString id = itemRow.record->GetId();
    // An empty id means the item was never stored, so taking it off the grid is enough. An item
    // with an id is deleted from the store at once and not at the next save, so leaving without
    // saving does not bring it back.
    if (id.isEmpty()) {
        for (int other = 1; other <= int(m_rows.size()); ++other) {
            // The row going away may be what made another one a duplicate, so rows with the same
            // type and content lose their warning colour. If several of them remain, the next save
            // marks them again.
            if (other != row && m_grid->GetItemText(other, 1) == m_grid->GetItemText(row, 1)
                && m_grid->GetItemText(other, 2) == m_grid->GetItemText(row, 2)) {
                for (int col = 0; col < 6; ++col)
                    m_grid->SetItemBkColour(other, col, Qt::white);
            }
        }
    } else {
        CSaveWait wait(this, m_busSend);
        // On failure the method leaves before touching the grid, so the row stays as long as its
        // item does. Publishing follows a successful delete only.
        if (!wait.Run([&] { return m_store->DeleteItemStored(id) == CPlanStore::Outcome::Done; })) {
            ShowMessageBox(wait.FailureText(), QString());
            return;
        }
        m_store->PublishItemDeleted(id);
    }
    m_rows.erase(m_rows.begin() + (row - 1));
    m_grid->DeleteRow(row);
    m_grid->Refresh();
    m_save->setEnabled(true);
}

// Two items clash when type and content read the same, even if their amounts or limits differ. The
// search does not stop at the first pair: with rows 1 and 3 alike and 2 and 4 alike, all four are
// coloured before the one message.
bool CDlgDiscount::MarkDuplicates()
{
    bool found = false;
    const int count = int(m_rows.size());
    for (int a = 1; a <= count; ++a) {
        for (int b = a + 1; b <= count; ++b) {
            if (m_grid->GetItemText(a, 1) != m_grid->GetItemText(b, 1) || m_grid->GetItemText(a, 2) != m_grid->GetItemText(b, 2))
                continue;
            for (int col = 0; col < 6; ++col) {
                m_grid->SetItemBkColour(a, col, kDuplicateRow);
                m_grid->SetItemBkColour(b, col, kDuplicateRow);
            }
            found = true;
        }
    }
    if (found) {
        m_grid->Refresh();
        Say("存在相同折扣内容的折扣条目，请删除多余的折扣条目");
    }
    return found;
}

bool CDlgDiscount::ReadForm(CMembercatRecord &plan, bool isNew)
{
    // The comma expression shows the message and then returns false. Values are written into the
    // plan as they are checked, so a refusal leaves it half filled and the caller must throw that
    // record away.
    if (m_name->text().isEmpty())
        return Say("请填写方案名称！"), false;
    plan.SetCatName(m_name->text());
    if (m_feeRatio->text().isEmpty())
        return Say("请填写整单折扣率！"), false;
    const std::optional<double> feeRatio = TypedPlanNumber(m_feeRatio, kPlanRatio);
    if (!feeRatio)
        return false;
    plan.SetFeeRatio(*feeRatio);
    if (m_card->isChecked()) {
        if (m_pointRatio->text().isEmpty())
            return Say("请填写积分系数！"), false;
        const std::optional<double> pointRatio = TypedPlanNumber(m_pointRatio, kPlanRatio);
        if (!pointRatio)
            return false;
        plan.SetPointRatio(*pointRatio);
        plan.SetType(kEditorPlanTypeCard);
    } else {
        QString start = m_start->date().toString(QString::fromUtf8(kPlanDateForm));
        QString end = m_end->date().toString(QString::fromUtf8(kPlanDateForm));
        if (start > end)
            return Say("促销开始时间大于促销结束时间，请重新选择！"), false;
        // Equal dates stand for no time limit, as the form's label says, and are stored as two
        // empty texts.
        if (start == end)
            start = end = QString();
        plan.SetValue(QStringLiteral("start"), start);
        plan.SetValue(QStringLiteral("end"), end);
        plan.SetType(kEditorPlanTypePromotion);
        const std::optional<double> times = TypedPlanNumber(m_times, CDlgItem::kTimesRule, CDlgItem::kWrongTimes);
        if (!times)
            return false;
        plan.SetTimes(int(*times));
        plan.SetPointRatio(0);
    }
    const std::optional<double> max = TypedPlanNumber(m_max, AmountRule::Payment());
    if (!max)
        return false;
    plan.SetValue(QStringLiteral("max"), QString::number(*max, 'f', 6));
    plan.SetValue(QStringLiteral("bRound"), m_round->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    plan.SetBActive(m_active->isChecked() ? 1 : 0);
    // The origin is set once, when the plan is created: 0 at the head office, 1 elsewhere. An
    // existing plan keeps its value, so saving a change does not turn it into the other sort.
    if (isNew)
        plan.SetBEdit(m_isHeadOffice ? 0 : 1);
    return true;
}

bool CDlgDiscount::Save()
{
    if (MarkDuplicates())
        return false;
    const bool isNew = m_isNew || m_planId.isEmpty();
    const PlanEntry cached = isNew ? nullptr : m_cache.FindPlan(m_planId);
    // The plan was known when it was shown but has since left the cache. Saving stops here,
    // because writing it as a new plan would bring back something removed meanwhile.
    if (!isNew && !cached) {
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString());
        return false;
    }
    const PlanEntry plan = CPlanStore::EditCopy(cached);
    if (!ReadForm(*plan, isNew))
        return false;
    std::vector<CPlanStore::ItemWrite> writes;
    std::vector<int> writeRows;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].changed)
            continue;
        // The grid keeps its own record; a copy (with what it loaded) is written.
        writes.push_back({std::make_shared<CDiscountItemRecord>(*m_rows[i].record), m_rows[i].record->GetId().isEmpty()});
        // Unchanged items are skipped, so an index in writes is not a grid row. If rows 1 and 3
        // changed, writeRows is {1, 3}, and a failedItem of 1 leads to row 3.
        writeRows.push_back(int(i) + 1);
    }
    int failedItem = -1;
    // The editor stays painted while the plan waits for the server.
    CSaveWait wait(this, m_busSend);
    using Outcome = CPlanStore::Outcome;
    const Outcome outcome = wait.RunFor<Outcome>([&] { return m_store->Write(plan, isNew, writes, &failedItem); },
                                                 {Outcome::Failed, Outcome::NoDatabase, Outcome::ItemFailed});
    // Trouble with the server is told first and in the wait's own words, as the outcome says
    // little about the plan then. Each failing path returns with m_save still enabled, so the user
    // can try again.
    if (wait.ServerTrouble() || outcome == Outcome::NoDatabase) {
        ShowMessageBox(wait.FailureText(), QString());
        return false;
    }
    switch (outcome) {
    case CPlanStore::Outcome::Done:
        // Publishing waits for Done, so a refused or failed write is not announced as a saved
        // plan.
        m_store->Publish(plan, isNew, writes);
        break;
    case CPlanStore::Outcome::Duplicate:
        ShowMessageBox(QStringLiteral("已经存在折扣名称为: %1 的折扣方案了，请重新输入方案名称!").arg(plan->GetCatName()),
                       QString());
        return false;
    case CPlanStore::Outcome::ChangedElsewhere:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString());
        return false;
    case CPlanStore::Outcome::ItemFailed:
        if (failedItem >= 0)
            m_grid->SetItemBkColour(writeRows[size_t(failedItem)], 1, kFailedItem);
        m_grid->Refresh();
        [[fallthrough]];
    default:
        Say("方案保存失败!");
        return false;
    }
    // The rows take over the records as the write left them and lose their changed flag, so the
    // next save does not write them again. Each is a fresh copy, which keeps later edits of a row
    // away from the record handed to Publish.
    for (size_t w = 0; w < writes.size(); ++w) {
        ItemRow &row = m_rows[size_t(writeRows[w] - 1)];
        row.record = std::make_shared<CDiscountItemRecord>(*writes[w].record);
        row.changed = false;
    }
    OnSaved(plan, isNew);
    return true;
}

void CDlgDiscount::OnSaved(const PlanEntry &plan, bool isNew)
{
    // From here on the form stands for a stored plan; without these two lines another save would
    // create a second one.
    m_planId = plan->GetId();
    m_isNew = false;
    {
        // m_save is still enabled at this point, so a live signal from selecting the new node
        // would ask whether to save the plan that was just saved.
        const QSignalBlocker block(m_tree);
        if (isNew) {
            QTreeWidgetItem *local = m_tree->topLevelItem(0);
            m_tree->setCurrentItem(AddPlanNode(local, *plan));
        } else if (QTreeWidgetItem *node = m_tree->currentItem()) {
            ShowPlanNode(node, *plan);
        }
    }
    Say("方案保存成功!");
    m_save->setEnabled(false);
}

void CDlgDiscount::DeletePlan()
{
    const PlanEntry plan = m_planId.isEmpty() ? nullptr : m_cache.FindPlan(m_planId);
    if (!plan)
        return;
    if (!AskYesNo(QStringLiteral("您确实要删除折扣方案：%1吗？").arg(plan->GetCatName()), QStringLiteral("提示")))
        return;
    const QString planId = plan->GetId();
    std::vector<QString> itemIds;
    CSaveWait wait(this, m_busSend);
    // DeleteStored fills itemIds with the items that went with the plan, and PublishDeleted needs
    // that list. A plan already issued on cards is refused with a message of its own, and the form
    // stays as it is.
    switch (wait.RunFor<CPlanStore::Outcome>([&] { return m_store->DeleteStored(planId, itemIds); },
                                             {CPlanStore::Outcome::Failed, CPlanStore::Outcome::NoDatabase})) {
    case CPlanStore::Outcome::Done:
        m_store->PublishDeleted(planId, itemIds);
        break;
    case CPlanStore::Outcome::InUse:
        ShowMessageBox(QStringLiteral(" %1 已经发卡，不允许删除!").arg(plan->GetCatName()), QString());
        return;
    default:
        ShowMessageBox(wait.FailureText(), QString());
        return;
    }
    // Comes before the node is deleted: removing the current node fires OnCurrentNodeChanged,
    // which would otherwise ask to save the deleted plan. The tree may move on to a neighbour and
    // load it, so the selection and the form are cleared afterwards.
    m_save->setEnabled(false);
    delete m_tree->currentItem();
    m_planId.clear();
    m_tree->setCurrentItem(nullptr);
    ResetForm(false);
    m_isNew = true;
}

// Qt brings both Escape and the window's close button here, so either way of leaving asks about
// unsaved changes. If the save asked for fails, the dialog stays open.
void CDlgDiscount::reject()
{
    if (AskUnsaved())
        QDialog::reject();
}
