// See cconfigpage.h.
#include "cconfigpage.h"

#include "bookingmodule.h"

#include "lurovinrecords.h"
#include "amountvalidator.h"
#include "messagebox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// An hour of the day, typed whole.
constexpr AmountRule kBookingHourRule{.decimals = 0, .required = true, .wholeDigits = 2};
} // namespace


namespace {

// Shows the appointment options on a settings page and writes them back. The constructor builds
// the controls, Load fills them from the module's BookingOptions, and OnApply checks the hours
// before it changes those same options and has the module save them. The page holds only a
// reference to the module, so the module must outlive it. Several check boxes share the single
// number HintValue, one bit each, which Load takes apart and OnApply puts together again.
QHBoxLayout *HourRow(QWidget *parent, const char *before, QLineEdit *edit)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8(before), parent));
    row->addWidget(edit);
    row->addWidget(new QLabel(QStringLiteral("点"), parent));
    row->addStretch();
    return row;
}

} // namespace

CConfigPage::CConfigPage(CBookingModule &module, QWidget *parent)
    : CSettingsPage(parent)
    , m_module(module)
    , m_begin(new QLineEdit(this))
    , m_end(new QLineEdit(this))
{
    // OnApply uses this title for its error message too.
    setWindowTitle(QStringLiteral("预约设置"));
    m_begin->setObjectName(QStringLiteral("begin"));
    m_end->setObjectName(QStringLiteral("end"));
    CAmountValidator::Attach(m_begin, kBookingHourRule);
    CAmountValidator::Attach(m_end, kBookingHourRule);
    m_showName = Box("showName", "显示患者姓名");
    m_showDate = Box("showDate", "显示日期");
    m_showTime = Box("showTime", "显示时间");
    m_showNote = Box("showNote", "显示备注");
    m_tenMinutes = Box("tenMinutes", "预约排班图表是否显示十分钟线");
    m_severalDays = Box("severalDays", "多天连续显示（该设置仅用于同时查看多医生预约的模式）");
    m_zoom = Box("zoom", "启用比例缩放(鼠标中轮滚动缩放比例）");
    m_modifyPrompt = Box("modifyPrompt", "拖动修改预约时进行确认提示");
    m_switch = Box("switch", "定位到患者时，只显示该患者的预约");
    m_todayFirst = Box("todayFirst", "当天排在第一列（否则周一排第一列）");

    auto *hints = new QGroupBox(QStringLiteral("预约排班图形的提示项目设置"), this);
    auto *hintRows = new QVBoxLayout(hints);
    // Adding a box to this layout moves it from the page to the group box, which then owns it; the
    // member pointers stay valid.
    for (QCheckBox *box : {m_showName, m_showDate, m_showTime, m_showNote})
        hintRows->addWidget(box);
    auto *chart = new QGroupBox(QStringLiteral("只用于预约编排的设置"), this);
    auto *chartRows = new QVBoxLayout(chart);
    chartRows->addLayout(HourRow(this, "预约开始时间", m_begin));
    chartRows->addLayout(HourRow(this, "预约结束时间", m_end));
    chartRows->addWidget(hints);
    for (QCheckBox *box : {m_tenMinutes, m_severalDays, m_zoom, m_modifyPrompt})
        chartRows->addWidget(box);
    auto *list = new QGroupBox(QStringLiteral("只用于预约编排的设置"), this);
    auto *listRows = new QVBoxLayout(list);
    listRows->addWidget(m_switch);
    listRows->addWidget(m_todayFirst);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chart);
    layout->addWidget(list);
    layout->addStretch();

    // textEdited and clicked report only what the user does, so the setText and setChecked calls
    // in Load do not mark the page as changed.
    connect(m_begin, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(m_end, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(m_switch, &QCheckBox::clicked, this, [this] { SetModified(); });
    connect(m_showName, &QCheckBox::clicked, this, [this] { SetModified(); });
}

// The page is the parent and Qt deletes the box with it, so callers keep a plain pointer.
QCheckBox *CConfigPage::Box(const char *name, const char *text)
{
    auto *box = new QCheckBox(QString::fromUtf8(text), this);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

void CConfigPage::Load()
{
    const BookingOptions &options = m_module.Options();
    // Padded to two digits, so 7 is shown as "07".
    m_begin->setText(QStringLiteral("%1").arg(options.bookingBegin, 2, 10, QLatin1Char('0')));
    m_end->setText(QStringLiteral("%1").arg(options.bookingEnd, 2, 10, QLatin1Char('0')));
    const unsigned long hints = static_cast<unsigned long>(options.HintValue);
    m_showName->setChecked(hints & LUROVIN_SHOW_TITLE);
    m_showDate->setChecked(hints & LUROVIN_SHOW_DATE);
    m_showTime->setChecked(hints & LUROVIN_SHOW_TIME);
    m_showNote->setChecked(hints & LUROVIN_SHOW_NOTE);
    m_tenMinutes->setChecked(hints & LUROVIN_MINOR_LINES);
    // This bit has the opposite sense of its box: ticked means LUROVIN_ONE_DAY is clear. OnApply
    // must turn it round in the same way.
    m_severalDays->setChecked(!(hints & LUROVIN_ONE_DAY));
    m_zoom->setChecked(hints & LUROVIN_WHEEL_ZOOM);
    m_modifyPrompt->setChecked(options.bModifyPrompt);
    m_switch->setChecked(options.bSwitch);
    m_todayFirst->setChecked(options.bTodayFirst);
    // Comes last, so that freshly loaded values count as unchanged.
    SetModified(false);
}

bool CConfigPage::OnApply()
{
    const std::optional<double> typedBegin = ParseAmount(m_begin->text(), kBookingHourRule);
    const std::optional<double> typedEnd = ParseAmount(m_end->text(), kBookingHourRule);
    // Text that does not parse becomes -1, which the range check below refuses.
    const int begin = typedBegin ? int(*typedBegin) : -1;
    const int end = typedEnd ? int(*typedEnd) : -1;
    // The validator's rule allows two digits, so 99 has to be stopped here. 24 is accepted for a
    // day that ends at midnight, and equal hours pass, but 21 to 7 does not. The check stands
    // before the first assignment, so a refused page leaves the options as they were.
    if (begin < 0 || begin > 24 || end < 0 || end > 24 || end < begin) {
        ShowMessageBox(QStringLiteral("预约编排起止时间非法！"), windowTitle());
        return false;
    }
    // These are the module's own options, not a copy: whatever reads Options() sees the new values
    // at once, even before they are saved.
    BookingOptions &options = m_module.Options();
    options.bookingBegin = begin;
    options.bookingEnd = end;
    options.bSwitch = m_switch->isChecked();
    // Built from zero, not from the old HintValue, so a bit without a box on this page is cleared
    // by applying. A new display bit needs its line both here and in Load.
    unsigned long hints = 0;
    const std::pair<QCheckBox *, unsigned long> bits[] = {
        {m_showName, LUROVIN_SHOW_TITLE}, {m_showDate, LUROVIN_SHOW_DATE},     {m_showTime, LUROVIN_SHOW_TIME},
        {m_showNote, LUROVIN_SHOW_NOTE},  {m_tenMinutes, LUROVIN_MINOR_LINES}, {m_zoom, LUROVIN_WHEEL_ZOOM},
    };
    for (const auto &[box, bit] : bits) {
        if (box->isChecked())
            hints |= bit;
    }
    // Kept out of the table above because it is set when its box is not ticked.
    if (!m_severalDays->isChecked())
        hints |= LUROVIN_ONE_DAY;
    options.HintValue = static_cast<int>(hints);
    options.bTodayFirst = m_todayFirst->isChecked();
    options.bModifyPrompt = m_modifyPrompt->isChecked();
    m_module.SaveBookingOptions();
    SetModified(false);
    return true;
}
