// See cconfigpage.h.
#include "cconfigpage.h"

#include "labsettings.h"

#include "amountvalidator.h"
#include "messagebox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Whole days, never below zero.
constexpr AmountRule kLabRecentDaysRule{.decimals = 0, .wholeDigits = 5};
} // namespace


// Shows the shared TaskSettings in widgets and writes them back on apply. The checkbox and three
// radio buttons together stand for two settings, bAutoNumber and nCustomNumber. Load fills the
// widgets and clears the modified mark, clicks on the numbering choices set it, and OnApply checks
// the days before it touches any setting, then saves.
CConfigPage::CConfigPage(PFN_BUS_SEND busSend, QWidget *parent)
    : CSettingsPage(parent)
    , m_busSend(busSend)
    , m_autoNumber(new QCheckBox(QStringLiteral("自动编号：6位顺序号(000001-999999)"), this))
    , m_dayRule(new QRadioButton(QStringLiteral("自定义编号：年月日+2位流水号(09010101)"), this))
    , m_monthRule(new QRadioButton(QStringLiteral("自定义编号：年月+3位流水号(0901001)"), this))
    , m_typedRule(new QRadioButton(QStringLiteral("自定义编号：空(手动录入)"), this))
    , m_days(new QLineEdit(this))
    , m_oldMode(new QCheckBox(QStringLiteral("兼容老版本的修复体显示"), this))
{
    setWindowTitle(QStringLiteral("加工单"));
    m_autoNumber->setObjectName(QStringLiteral("autoNumber"));
    m_days->setObjectName(QStringLiteral("limitRecent"));
    CAmountValidator::Attach(m_days, kLabRecentDaysRule);
    m_oldMode->setObjectName(QStringLiteral("oldModeType"));
    auto *rules = new QGroupBox(QStringLiteral("加工单编号生成规则"), this);
    auto *ruleRows = new QVBoxLayout(rules);
    // Exclusive by hand: with automatic numbering none of them is selected.
    auto *group = new QButtonGroup(this);
    group->setExclusive(false);
    for (QRadioButton *rule : {m_dayRule, m_monthRule, m_typedRule}) {
        group->addButton(rule);
        ruleRows->addWidget(rule);
        // Qt sends clicked for user clicks and not for setChecked, so neither Load nor the loop
        // below comes back in here.
        connect(rule, &QRadioButton::clicked, this, [this, rule] {
            // In a group that is not exclusive, a click on the checked rule would switch it off;
            // this sets it again and clears the other two.
            for (QRadioButton *other : {m_dayRule, m_monthRule, m_typedRule})
                other->setChecked(other == rule);
            SetModified();
        });
    }
    ruleRows->insertWidget(0, m_autoNumber);
    auto *daysRow = new QHBoxLayout;
    daysRow->addWidget(new QLabel(QStringLiteral("【加工单区】开机时加载送件日在"), this));
    daysRow->addWidget(m_days);
    daysRow->addWidget(new QLabel(QStringLiteral("天内的加工单"), this));
    daysRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rules);
    layout->addLayout(daysRow);
    layout->addWidget(m_oldMode);
    layout->addStretch();
    connect(m_autoNumber, &QCheckBox::clicked, this, [this] { SetModified(); });
}

void CConfigPage::Load()
{
    const LabSettings &settings = TaskSettings();
    m_autoNumber->setChecked(settings.bAutoNumber);
    // With bAutoNumber false and nCustomNumber 2 only the month rule is checked. With bAutoNumber
    // true all three stay clear, whatever nCustomNumber holds.
    m_dayRule->setChecked(!settings.bAutoNumber && settings.nCustomNumber == 1);
    m_monthRule->setChecked(!settings.bAutoNumber && settings.nCustomNumber == 2);
    m_typedRule->setChecked(!settings.bAutoNumber && settings.nCustomNumber == 0);
    m_days->setText(QString::number(settings.LimitRecent));
    m_oldMode->setChecked(settings.bShowOldModeType);
    SetModified(false);
}

bool CConfigPage::OnApply()
{
    // Parsed before any setting changes, so refused input leaves the shared settings as they were.
    const std::optional<double> days = ParseAmount(m_days->text(), kLabRecentDaysRule);
    if (!days) {
        ShowMessageBox(QStringLiteral("请输入正确的天数！"), QString());
        return false;
    }
    LabSettings &settings = TaskSettings();
    settings.bAutoNumber = m_autoNumber->isChecked();
    // If no rule is checked, none of the three branches runs and nCustomNumber keeps its earlier
    // value.
    if (m_typedRule->isChecked())
        settings.nCustomNumber = 0;
    if (m_dayRule->isChecked())
        settings.nCustomNumber = 1;
    if (m_monthRule->isChecked())
        settings.nCustomNumber = 2;
    // The rule allows no decimals, so the conversion to int drops nothing.
    settings.LimitRecent = int(*days);
    settings.bShowOldModeType = m_oldMode->isChecked();
    settings.Save(m_busSend);
    SetModified(false);
    return true;
}
