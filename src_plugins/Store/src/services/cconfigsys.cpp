/*
 * Builds a settings page whose widgets mirror system parameters read and written over the bus.
 * Load() fills the widgets from the parameters, and OnApply() writes them back; both end by
 * clearing the modified flag that the widgets' signals raise. Check boxes and the day count are
 * sent only when their text differs from the stored one, while the precision is sent on every
 * apply that has an entry selected.
 */
#include "cconfigsys.h"

#include "amountvalidator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Load() and OnApply() share these keys. StoreFormat::FormatQuantity() reads "StorePrecision" by
// its own literal, so the two must stay the same.
const char kPrecision[] = "StorePrecision";
const char kBatchMode[] = "StoreBatchMode";
const char kStoreDate[] = "StoreDate";
const char kStandard[] = "StoreStandard";
const char kCharge[] = "StoreCharge";
const char kSmallStore[] = "UseSmallInPres";

QHBoxLayout *Row(QWidget *parent, const char *before, QWidget *control, const char *after)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8(before), parent));
    row->addWidget(control);
    row->addWidget(new QLabel(QString::fromUtf8(after), parent));
    row->addStretch();
    return row;
}

} // namespace

CConfigSys::CConfigSys(PFN_BUS_SEND busSend, QWidget *parent)
    : CSettingsPage(parent)
    , m_busSend(busSend)
    , m_precision(new QComboBox(this))
    , m_batchMode(new QCheckBox(QStringLiteral("库存管理启用批次管理方式"), this))
    , m_storeDate(new QLineEdit(this))
    , m_standard(new QCheckBox(QStringLiteral("处方中可以对收费标准进行收费"), this))
    , m_charge(new QCheckBox(QStringLiteral("允许在保存处方的同时直接生成划价单"), this))
    , m_smallStore(new QCheckBox(QStringLiteral("处方中可以使用医生小库房"), this))
{
    setWindowTitle(QStringLiteral("处方/库存"));
    // Whole days (empty: the default): letters or a sign cannot be typed.
    CAmountValidator::Attach(m_storeDate, AmountRule{0, false, false, 4});
    m_storeDate->setToolTip(QStringLiteral("提醒未来多少天内到期的物品"));
    m_storeDate->setPlaceholderText(QStringLiteral("提醒未来多少天内到期的物品"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("-------------------- 库存设置 ---------------------"), this));
    layout->addLayout(Row(this, "库存量精度", m_precision, "位小数"));
    layout->addWidget(m_batchMode);
    layout->addLayout(Row(this, "库存有有效期提醒设置", m_storeDate, "天"));
    layout->addWidget(new QLabel(QStringLiteral("-------------------- 处方设置 ---------------------"), this));
    layout->addWidget(m_standard);
    layout->addWidget(m_charge);
    layout->addWidget(m_smallStore);
    layout->addStretch();
    // activated and textEdited fire for user input alone, so filling these two widgets in Load()
    // does not mark the page modified.
    connect(m_precision, &QComboBox::activated, this, [this] { SetModified(); });
    connect(m_storeDate, &QLineEdit::textEdited, this, [this] { SetModified(); });
    // toggled also fires when setChecked() changes a box in code, which is why Load() has to clear
    // the flag at its end.
    for (QCheckBox *box : {m_batchMode, m_standard, m_charge, m_smallStore})
        connect(box, &QCheckBox::toggled, this, [this] { SetModified(); });
}

// A parameter the bus does not fill in comes back as an empty string, which Load() shows as the
// default precision or an unchecked box.
QString CConfigSys::Parameter(const char *name) const
{
    QString value;
    BusSend<PM_SETTING_GET>(m_busSend, name, &value);
    return value;
}

void CConfigSys::SetParameter(const char *name, const QString &value) const
{
    const QByteArray text = value.toUtf8();
    BusSend<PM_SETTING_SET>(m_busSend, name, text.constData());
}

// The comparison is by text: a parameter never stored reads as empty, differs from "0", and is
// therefore written on the first apply even if its box stays unchecked.
void CConfigSys::SetChangedParameter(const char *name, const QString &value) const
{
    if (Parameter(name) != value)
        SetParameter(name, value);
}

void CConfigSys::Load()
{
    m_precision->clear();
    // The entry's text is the value, not its index: "2" sits at index 4. Clearing first lets
    // Load() run again without doubling the entries.
    m_precision->addItems({QString(), QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    const QString precision = Parameter(kPrecision);
    // An empty parameter selects the default "1". A stored value outside the list, such as "5",
    // gives index -1 and so no selection.
    m_precision->setCurrentIndex(precision.isEmpty() ? m_precision->findText(QString::fromUtf8(kDefaultPrecision)) : m_precision->findText(precision));
    m_batchMode->setChecked(Parameter(kBatchMode).toInt() != 0);
    m_standard->setChecked(Parameter(kStandard).toInt() != 0);
    m_charge->setChecked(Parameter(kCharge).toInt() != 0);
    m_storeDate->setText(Parameter(kStoreDate));
    // This box needs exactly "1", while the boxes above accept any non-zero number.
    m_smallStore->setChecked(Parameter(kSmallStore) == QLatin1String("1"));
    SetModified(false);
}

bool CConfigSys::OnApply()
{
    // Without a selection the stored value is left alone, so applying the page does not overwrite
    // a precision the list cannot show.
    if (m_precision->currentIndex() >= 0)
        SetParameter(kPrecision, m_precision->currentText());
    const std::pair<const char *, QCheckBox *> boxes[] = {
        {kBatchMode, m_batchMode}, {kStandard, m_standard}, {kCharge, m_charge}, {kSmallStore, m_smallStore}};
    for (const auto &[name, box] : boxes)
        SetChangedParameter(name, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    SetChangedParameter(kStoreDate, m_storeDate->text());
    SetModified(false);
    return true;
}
