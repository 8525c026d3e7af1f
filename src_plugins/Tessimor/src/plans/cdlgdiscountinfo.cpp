// Layout and contents of the plan details.
#include "cdlgdiscountinfo.h"

#include "carddata.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listgrid.h"
#include "plancache.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Ids of the value labels. BuildControls turns an id into an object name such as "static2140", and
// ShowPlan and LabelText find the label again by that name, so an id must stay the same in all
// three.
constexpr int kInfoCode = 2140;
constexpr int kInfoPlan = 2132;
constexpr int kInfoRatio = 2133;
constexpr int kInfoPoints = 2134;
constexpr int kInfoPeriod = 2135;
constexpr int kInfoTimes = 2137;
constexpr int kInfoUsed = 2136;
constexpr int kInfoMax = 2138;
constexpr int kInfoRound = 2141;

// Title and width per column. AddItemRows fills the columns by number, so a change of order here
// needs the same change there.
const ListGridColumn kDiscountInfoColumns[] = {
    {"折扣类型", 90}, {"折扣内容", 145}, {"折扣数量", 120}, {"折扣限制次数", 110}, {"已使用次数", 110}};

// The function-local static is built on first use, so a runner can be set before anything else
// here has run. It is shared by all instances of the dialog; an empty runner means a real modal
// run.
CDlgDiscountInfo::Runner &DiscountInfoRunner()
{
    static CDlgDiscountInfo::Runner runner;
    return runner;
}

// The stored kind picks wording and precision: kind 0 with 12.5 gives "优惠金额：12.50元", kind 1 with
// 85 gives "折扣率：85%", anything else reads as a unit price. The last % of the rate text has no
// digit after it, so arg() leaves it as it is.
QString AmountText(int radio, double sum)
{
    switch (radio) {
    case 0:
        return QStringLiteral("优惠金额：%1元").arg(sum, 0, 'f', 2);
    case 1:
        return QStringLiteral("折扣率：%1%").arg(sum, 0, 'f', 0);
    default:
        return QStringLiteral("折后单价：%1元").arg(sum, 0, 'f', 2);
    }
}

// Zero times means no limit, whatever the span. Otherwise span 1 counts per year and other values
// count in total: 3 times with span 1 gives "每年限制 3 次".
QString LimitText(int times, int span)
{
    if (times == 0)
        return QStringLiteral("无限制");
    return (span == 1 ? QStringLiteral("每年限制 %1 次") : QStringLiteral("总共限制 %1 次")).arg(times);
}

} // namespace

void CDlgDiscountInfo::SetRunner(Runner runner)
{
    DiscountInfoRunner() = std::move(runner);
}

// The cache and the card context are held by reference, so both must outlive the dialog. The
// labels and the grid must exist before ShowPlan writes to them.
CDlgDiscountInfo::CDlgDiscountInfo(PFN_BUS_SEND busSend, CPlanCache &cache, const CARD_CONTEXT &context, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
    , m_context(context)
    , m_mgr(std::make_unique<CGridMgr>())
{
    BuildControls();
    ShowPlan();
}

// The grid goes before the manager it works with.
CDlgDiscountInfo::~CDlgDiscountInfo()
{
    // Members are destroyed before QDialog deletes its child widgets, so without this line m_mgr
    // would go while the grid still lived. Deleting the child here also takes it out of the
    // parent's list, so it is not deleted twice.
    delete m_grid;
}

int CDlgDiscountInfo::Run()
{
    return DiscountInfoRunner() ? DiscountInfoRunner()(*this) : exec();
}

void CDlgDiscountInfo::BuildControls()
{
    setWindowTitle(QStringLiteral("详细信息"));
    auto *top = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const struct {
        int id;
        const char *label;
    } labels[] = {{kInfoCode, "会员卡卡号"}, {kInfoPlan, "折扣方案"},   {kInfoRatio, "整单折扣率"},
                  {kInfoPoints, "积分系数"}, {kInfoPeriod, "促销时间"}, {kInfoTimes, "限制次数"},
                  {kInfoUsed, "已使用次数"}, {kInfoMax, "最大折扣金额"}, {kInfoRound, "是否折后取整"}};
    for (const auto &l : labels) {
        auto *value = new QLabel(this);
        value->setObjectName(QStringLiteral("static%1").arg(l.id));
        form->addRow(new QLabel(QString::fromUtf8(l.label), this), value);
    }
    top->addLayout(form);
    auto *caption = new QLabel(QStringLiteral("特殊折扣项目"), this);
    caption->setObjectName(QStringLiteral("static2126"));
    top->addWidget(caption);
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(0, 0, 600, 200), this, 3100);
    m_grid->setObjectName(QStringLiteral("grid3100"));
    ListGrid::Setup(m_grid, m_mgr.get(), kDiscountInfoColumns);
    top->addWidget(m_grid, 1);
    top->setContentsMargins(10, 10, 10, 10);
    resize(620, 480);
}

QString CDlgDiscountInfo::LabelText(int id) const
{
    const QLabel *label = findChild<QLabel *>(QStringLiteral("static%1").arg(id));
    return label ? label->text() : QString();
}

void CDlgDiscountInfo::ShowPlan()
{
    // The result of findChild is used without a test, so the id must be one that BuildControls
    // made a label for.
    auto set = [this](int id, const QString &text) { findChild<QLabel *>(QStringLiteral("static%1").arg(id))->setText(text); };
    set(kInfoCode, m_context.cardCode);
    const PlanEntry plan = m_cache.FindPlan(m_context.plan);
    // A card whose plan is not in the cache shows its card number, empty plan labels and a grid
    // without items.
    if (!plan) {
        m_grid->Refresh();
        return;
    }
    set(kInfoPlan, plan->GetCatName());
    set(kInfoRatio, QStringLiteral("%1%").arg(plan->GetFeeRatio(), 0, 'f', 0));
    set(kInfoPoints, QString::number(plan->GetPointRatio(), 'f', 2));
    // A plan without a start date has no promotion period, so that label stays empty.
    if (!plan->GetStart().isEmpty())
        set(kInfoPeriod, QStringLiteral("从 %1 到 %2").arg(plan->GetStart(), plan->GetEnd()));
    set(kInfoTimes, QString::number(plan->GetTimes()));
    set(kInfoUsed, QString::number(plan->GetUsedTimes()));
    set(kInfoMax, QString::number(plan->GetMax(), 'f', 2));
    set(kInfoRound, plan->GetBRound() ? QStringLiteral("是") : QStringLiteral("否"));
    AddItemRows();
    m_grid->Refresh();
}

void CDlgDiscountInfo::AddItemRows()
{
    for (const DiscountItemEntry &item : m_cache.ListPlanItems(m_context.plan)) {
        // The count before growing is the index of the new last row, so rows already in the grid
        // are kept.
        const int row = m_grid->GetRowCount();
        m_grid->SetRowCount(row + 1);
        m_grid->SetItemText(row, 0, CPlanCache::DiscountTypeName(item->GetType()));
        m_grid->SetItemText(row, 1, item->GetItem());
        m_grid->SetItemText(row, 2, AmountText(item->GetRadio(), item->GetSum()));
        m_grid->SetItemText(row, 3, LimitText(item->GetTimes(), item->GetSpan()));
        m_grid->SetItemText(row, 4, UsesText(item->GetId(), item->GetTimes(), item->GetSpan()));
    }
}

// "无" unless a limited item has stored uses on this card.
QString CDlgDiscountInfo::UsesText(const QString &itemId, int times, int span)
{
    // Items without a limit return here, before the host is asked for the time or the card's uses.
    if (times <= 0)
        return QStringLiteral("无");
    // Uses are looked up under a span key: the year of the host's clock for a yearly limit, for
    // example "2024", and "0" for a total limit. A yearly count therefore starts afresh when the
    // year changes.
    const QString spanValue = span == 1 ? QString::number(HostNow(m_busSend).date().year()) : QStringLiteral("0");
    const QString uses = CardData::ItemUses(m_busSend, itemId, m_context.card, spanValue);
    if (uses.isEmpty())
        return QStringLiteral("无");
    return (span == 1 ? QStringLiteral("今年已使用 %1 次") : QStringLiteral("已使用 %1 次")).arg(uses);
}
