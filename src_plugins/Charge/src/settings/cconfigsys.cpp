// Options shown from the module's copies where the module keeps one, else
// from the stored parameter; saved in a fixed order, each only when changed.
#include "cconfigsys.h"

#include "chargemodule.h"
#include "chargerepairs.h"
#include "chargetexts.h"
#include "controltext.h"
#include "systemparameter.h"

#include "formatamount.h"
#include "messagebox.h"
#include "savewait.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Runs a page of system-wide options together with four buttons that repair stored charge data.
// Small tables tie each check box to its parameter and, for some, to a member of the module's
// ChargeParameters; the constructor, Load and OnApply all work from them. Load fills the controls
// and clears the modified state, user edits set it, and OnApply checks the row count before it
// writes anything. The repairs stand apart from this cycle: each asks for confirmation and then
// runs at once under a CSaveWait. Three go through RunRepair, while the duplicate id run handles
// its own result because it yields a count.
const char kSysConfigCaption[] = "提示";
const char kDone[] = "修复完成！";

// How a flag's box is ticked when the page opens.
enum class Source { Module, ExactOne, Number };

// The fields source and copy must agree. A Module row needs a copy, since Load dereferences it
// unchecked; the other two kinds need null, because a row with a copy is never read from storage
// and its text would stay empty.
struct SysConfigFlag {
    int id;
    const char *text;
    const char *parameter;
    Source source;
    int ChargeParameters::*copy;   // the module's copy, or null
};
// In the order they are saved, the price sets and texts between them.
const SysConfigFlag kLog{2075, "启用挂号费单独收费", "ChargeLog", Source::ExactOne, nullptr};
const SysConfigFlag kMustLog{2124, "必须挂号才能进行新收费操作", "MUSTLOG", Source::Module, &ChargeParameters::mustLog};
const SysConfigFlag kSysConfigQuick{2140, "启用快速收费", "ChargeQuick", Source::Module, &ChargeParameters::quick};
const SysConfigFlag kCompact{2128, "启用严谨型收费", "ChargeCompact", Source::Module, &ChargeParameters::compact};
const SysConfigFlag kPrinter{2192, "开启同机器第二套打印格式", "ChargePrinter", Source::Module, &ChargeParameters::printer};
const SysConfigFlag kReason{2196, "必须选择折扣原因才可对收费进行优惠打折", "ChargeReason", Source::Module, &ChargeParameters::reason};
// Being read as a number, a stored 2 ticks this box, where ExactOne would leave it clear. Saving
// turns either form into 1 or 0.
const SysConfigFlag kNoRecharge{2205, "不允许收费预收款", "ChargeNoRecharge", Source::Number, nullptr};
// Rights and the review tab of refunds are registered at start: takes effect then.
const SysConfigFlag kRefundFlag{2212, "启用退费管理(已收费的收费单只能退费，重新登录后生效)", "ChargeRefund", Source::Module,
                            &ChargeParameters::refund};

// One extra price set: its tick is a bit within ChargeMutil, while its name has a parameter of its
// own. The bits must stay distinct powers of two, or two boxes would switch together.
struct PriceSet {
    int box;
    const char *text;
    int bit;
    int nameEdit;
    const char *label;
    const char *parameter;
};
const PriceSet kPriceSets[] = {{2113, "启用第二套收费价格", 1, 1003, "第二套收费价格名称：", "ChargeMName2"},
                               {2114, "启用第三套收费价格", 2, 1005, "第三套收费价格名称：", "ChargeMName3"},
                               {2115, "启用第四套收费价格", 4, 1006, "第四套收费价格名称：", "ChargeMName4"}};
// Holds the ticked sets as one sum of their bits, not one parameter for each set.
const char kMutil[] = "ChargeMutil";
const char kRowCount[] = "ChargeRowCount";
constexpr int kRowCountEdit = 2181;

QString SysConfigFlagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

CConfigSys::CConfigSys(CChargeModule &module, QWidget *parent)
    : CSettingsPage(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("收费管理"));
    setMinimumSize(560, 520);   // the controls are placed, the sheet has a layout
    auto place = [this](QWidget *widget, int id, const QRect &rect) { PlaceControl(m_controls, widget, id, rect); };
    auto label = [this](const char *text, const QRect &rect) {
        auto *shown = new QLabel(QString::fromUtf8(text), this);
        shown->setGeometry(rect);
        shown->setWordWrap(true);
    };
    // Takes id and text from the flag's own row, so the box made here is the one that Load and
    // saveFlag look up later.
    auto box = [&](const SysConfigFlag &flag, const QRect &rect) {
        place(new QCheckBox(QString::fromUtf8(flag.text), this), flag.id, rect);
    };
    (new QGroupBox(QStringLiteral(" 收费特殊设置 "), this))->setGeometry(5, 5, 545, 300);
    box(kMustLog, QRect(15, 25, 300, 22));
    box(kLog, QRect(15, 50, 300, 22));
    label("勾选后，患者挂号后自动跳转到挂号费收费界面，挂号收费无需选择医生。", QRect(35, 72, 505, 20));
    box(kSysConfigQuick, QRect(15, 95, 300, 22));
    label("快速收费大类请到收费标准中重新设置，快速收费时允许不选择医生。", QRect(35, 117, 505, 20));
    // The three rows start at 142, 168 and 194. A fourth would start at 220 and run into the
    // printer flag's row at 222, so a longer table means moving everything below it.
    int y = 142;
    for (const PriceSet &set : kPriceSets) {
        place(new QCheckBox(QString::fromUtf8(set.text), this), set.box, QRect(15, y, 150, 22));
        label(set.label, QRect(175, y, 140, 22));
        place(new QLineEdit(this), set.nameEdit, QRect(315, y, 150, 22));
        y += 26;
    }
    box(kPrinter, QRect(15, 222, 300, 22));
    box(kNoRecharge, QRect(320, 222, 225, 22));
    label("打印格式中收费明细最多", QRect(15, 248, 150, 22));
    place(new QLineEdit(this), kRowCountEdit, QRect(165, 248, 40, 22));
    label("行", QRect(210, 248, 20, 22));
    box(kReason, QRect(250, 248, 295, 22));
    // The refund flag's note needs the whole row.
    box(kRefundFlag, QRect(15, 275, 530, 22));
    (new QGroupBox(QStringLiteral(" 严谨型收费设置 "), this))->setGeometry(5, 310, 545, 205);
    box(kCompact, QRect(15, 330, 150, 22));
    label("启用严谨型收费后，为保证数据的一贯性，请调整修复原有数据！", QRect(170, 330, 370, 22));
    label("调整内容包括：", QRect(15, 355, 520, 20));
    label("1、每笔收费单中，收费明细的折后金额总计=应收金额，如果不等，增加收费项目为“调整应收”的收费明细进行调整。",
          QRect(15, 375, 525, 36));
    label("2、所有收费明细的实收栏都填写折后金额，如果有欠费，则在最新的一笔收费单中新增收费项目为“调整欠费”的明细，"
          "实收金额为负总欠费金额，折后金额为0。",
          QRect(15, 411, 525, 36));
    // The slot is kept as a member pointer, so a single loop can create, place and connect the
    // four buttons.
    struct Run {
        int id;
        const char *text;
        void (CConfigSys::*handler)();
        QRect rect;
    };
    const Run runs[] = {{1004, "调整宽松型收费-->严谨型收费", &CConfigSys::OnAdjustStrict, QRect(15, 455, 200, 26)},
                        {2206, "单独调整欠费", &CConfigSys::OnAdjustDebt, QRect(225, 455, 100, 26)},
                        {2065, "修复收费重复ID", &CConfigSys::OnRepairDuplicateIds, QRect(335, 455, 100, 26)},
                        {2211, "修复收费赠金", &CConfigSys::OnRepairBonus, QRect(445, 455, 100, 26)}};
    for (const Run &run : runs) {
        auto *button = new QPushButton(QString::fromUtf8(run.text), this);
        place(button, run.id, run.rect);
        connect(button, &QPushButton::clicked, this, run.handler);
    }
    // The repair buttons are in m_controls too but match neither cast, so a repair run does not
    // mark the page as modified. clicked and textEdited react to the user alone, which keeps Load
    // from marking it either.
    for (QWidget *control : std::as_const(m_controls)) {
        if (auto *check = qobject_cast<QCheckBox *>(control))
            connect(check, &QCheckBox::clicked, this, [this] { SetModified(); });
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    }
}

// The cast is unchecked: the id must belong to a check box placed by the constructor. An unknown
// id makes Control return null, which is then dereferenced.
bool CConfigSys::IsTicked(int id) const { return static_cast<QCheckBox *>(Control(id))->isChecked(); }

// setChecked does not emit clicked, so ticking from code leaves the modified state alone.
void CConfigSys::Tick(int id, bool ticked) { static_cast<QCheckBox *>(Control(id))->setChecked(ticked); }

void CConfigSys::Load()
{
    PFN_BUS_SEND busSend = m_module.BusSend();
    for (const SysConfigFlag *flag : {&kLog, &kMustLog, &kSysConfigQuick, &kCompact, &kPrinter, &kReason, &kNoRecharge,
                                      &kRefundFlag}) {
        // Flags with a module copy skip the read, and stored stays empty for them. The page then
        // shows the value the module is working with.
        const QString stored = flag->copy ? QString() : SystemParameter::Read(busSend, flag->parameter);
        switch (flag->source) {
        case Source::Module:
            // Applies the row's member pointer to the live parameters; a value other than 0 ticks
            // the box.
            Tick(flag->id, m_module.Parameters().*(flag->copy) != 0);
            break;
        case Source::ExactOne:
            Tick(flag->id, stored == QStringLiteral("1"));
            break;
        case Source::Number:
            Tick(flag->id, ChargeTexts::LeadingInt(stored) != 0);
            break;
        }
    }
    const int sets = ChargeTexts::LeadingInt(SystemParameter::Read(busSend, kMutil));
    for (const PriceSet &set : kPriceSets) {
        // A stored 5 is 4 + 1, so it ticks the second and fourth price set and leaves the third
        // (bit 2) clear.
        Tick(set.box, (sets & set.bit) != 0);
        SetControlText(Control(set.nameEdit), SystemParameter::Read(busSend, set.parameter));
    }
    SetControlText(Control(kRowCountEdit), SystemParameter::Read(busSend, kRowCount));
    // Must stay last, so that the freshly filled page starts out as unchanged.
    SetModified(false);
}

bool CConfigSys::OnApply()
{
    PFN_BUS_SEND busSend = m_module.BusSend();
    // The receipt's line count is a whole number; letters are not read as 0.
    if (!ParseAmount(ControlText(Control(kRowCountEdit)), AmountRule{0, false, false, 3})) {
        ShowMessageBox(QStringLiteral("请输入正确的行数！"), windowTitle());
        // Leaving here, before the first write, means a bad row count changes neither a stored
        // parameter nor a module copy. The focus takes the user to the field to correct.
        Control(kRowCountEdit)->setFocus();
        return false;
    }
    // Sets the module's copy first, where there is one, so the running module sees the new value
    // without reading the parameter again. Flags without a copy exist only as the stored text.
    const auto saveFlag = [&](const SysConfigFlag &flag) {
        const bool on = IsTicked(flag.id);
        if (flag.copy)
            m_module.Parameters().*(flag.copy) = on ? 1 : 0;
        SystemParameter::WriteChanged(busSend, flag.parameter, SysConfigFlagText(on));
    };
    saveFlag(kLog);
    saveFlag(kMustLog);
    saveFlag(kSysConfigQuick);
    // Starts from 0 and adds the bit of each ticked box: the second and fourth set give 1 | 4 = 5,
    // and no tick at all stores 0.
    int sets = 0;
    for (const PriceSet &set : kPriceSets)
        sets |= IsTicked(set.box) ? set.bit : 0;
    SystemParameter::WriteChanged(busSend, kMutil, QString::number(sets));
    for (const PriceSet &set : kPriceSets)
        SystemParameter::WriteChanged(busSend, set.parameter, ControlText(Control(set.nameEdit)));
    saveFlag(kCompact);
    // The text has passed the whole number check at the top and is stored as typed.
    SystemParameter::WriteChanged(busSend, kRowCount, ControlText(Control(kRowCountEdit)));
    saveFlag(kPrinter);
    saveFlag(kReason);
    saveFlag(kNoRecharge);
    saveFlag(kRefundFlag);
    SetModified(false);
    return true;
}

// Only NoReceipts and Done are answered here, because RunRepair has already told the user about a
// missing connection. Declining the question ends the method before anything is run.
void CConfigSys::OnAdjustStrict()
{
    if (!AskYesNo(QStringLiteral("确定开始修复程序吗？"), QString::fromUtf8(kSysConfigCaption)))
        return;
    const ChargeRepairs::Outcome outcome = RunRepair(ChargeRepairs::AdjustStrict);
    if (outcome == ChargeRepairs::Outcome::NoReceipts)
        ShowMessageBox(QStringLiteral("无收费单数据，无需修复！"), QString::fromUtf8(kSysConfigCaption));
    else if (outcome == ChargeRepairs::Outcome::Done)
        ShowMessageBox(QString::fromUtf8(kDone), QString::fromUtf8(kSysConfigCaption));
}

void CConfigSys::OnAdjustDebt()
{
    if (!AskYesNo(QStringLiteral("确定开始修复程序吗？"), QString::fromUtf8(kSysConfigCaption)))
        return;
    // An outcome other than Done brings no message here; a missing connection has been shown by
    // RunRepair.
    if (RunRepair(ChargeRepairs::AdjustDebt) == ChargeRepairs::Outcome::Done)
        ShowMessageBox(QString::fromUtf8(kDone), QString::fromUtf8(kSysConfigCaption));
}

void CConfigSys::OnRepairDuplicateIds()
{
    if (!AskYesNo(QStringLiteral("确定开始修复id程序吗？会自动删除section不为空的记录"), QString::fromUtf8(kSysConfigCaption)))
        return;
    const PFN_BUS_SEND busSend = m_module.BusSend();
    // Filled by the job through the reference capture, so it has to outlive the run. The job
    // reports success as has_value(), which is why the count is dereferenced only in the success
    // branch; a count of 0 is still reported as completed.
    std::optional<int> repaired;
    CSaveWait wait(this, busSend);
    if (wait.Run([&] { return (repaired = ChargeRepairs::RepairDuplicateIds(busSend)).has_value(); }))
        ShowMessageBox(QStringLiteral("共计完成修复%1条记录！").arg(*repaired), QString::fromUtf8(kSysConfigCaption));
    else
        ShowMessageBox(wait.FailureText(), QString::fromUtf8(kSysConfigCaption));
}

// A repair run waits for the database off the interface thread; a run that
// found no connection is told.
ChargeRepairs::Outcome CConfigSys::RunRepair(const std::function<ChargeRepairs::Outcome(PFN_BUS_SEND)> &run)
{
    // Fetched before the run starts, so the job works with a local pointer and does not have to
    // reach into m_module from another thread.
    const PFN_BUS_SEND busSend = m_module.BusSend();
    CSaveWait wait(this, busSend);
    const ChargeRepairs::Outcome outcome =
        wait.RunFor<ChargeRepairs::Outcome>([&] { return run(busSend); }, {ChargeRepairs::Outcome::NoConnection});
    if (outcome == ChargeRepairs::Outcome::NoConnection)
        ShowMessageBox(wait.FailureText(), QString::fromUtf8(kSysConfigCaption));
    // The caller gets the outcome even after the failure message, so it must not report
    // NoConnection a second time.
    return outcome;
}

void CConfigSys::OnRepairBonus()
{
    if (!AskYesNo(QStringLiteral("确定开始修复收费赠金程序吗？"), QString::fromUtf8(kSysConfigCaption)))
        return;
    const PFN_BUS_SEND busSend = m_module.BusSend();
    // Collects what StoreBonus mended, through the reference captured by the job. The list is
    // announced only after Done, once RunRepair has returned, so an unfinished run announces
    // nothing. Unlike the two adjusting runs, this method shows no completion message itself.
    QList<QByteArray> mended;
    if (RunRepair([&](PFN_BUS_SEND bus) { return ChargeRepairs::StoreBonus(bus, QString(), mended); })
        == ChargeRepairs::Outcome::Done)
        ChargeRepairs::AnnounceBonus(busSend, mended);
}
