/*
 * Edits one discount item in a form and writes the result back into the caller's record. The
 * constructor builds and connects the controls, then fills them from the record; the type decides
 * whether a charge, a unit price and a use limit can be entered, and the chosen category decides
 * which charges are fetched over the bus. Edits enable the save button through Changed. Save reads
 * amount, limit and content in that order, stops at the first refusal and closes the dialog when
 * all three pass.
 */
#include "cdlgitem.h"

#include "amountvalidator.h"
#include "discountitemrecord.h"
#include "messagebox.h"
#include "systemtexts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// These values are the data of the type combo and are stored as the item's "type". They are not
// combo positions: type 1 sits at index 0 and type 2 at index 1.
constexpr int kItemEditorOnCharge = 1;
constexpr int kItemEditorOnCategory = 2;

CDlgItem::Runner &ItemEditorRunner()
{
    static CDlgItem::Runner runner;
    return runner;
}

// Returns false so that a reader can show its message and fail in one statement.
bool Refuse(const char *text)
{
    ShowMessageBox(QString::fromUtf8(text), QString());
    return false;
}

} // namespace

void CDlgItem::SetRunner(Runner runner)
{
    ItemEditorRunner() = std::move(runner);
}

// The item is kept by reference and written in place, so it must outlive the dialog.
CDlgItem::CDlgItem(PFN_BUS_SEND busSend, CDiscountItemRecord &item, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_item(item)
{
    BuildControls();
    ShowRecord();
}

int CDlgItem::Run()
{
    return ItemEditorRunner() ? ItemEditorRunner()(*this) : exec();
}

void CDlgItem::BuildControls()
{
    setWindowTitle(QStringLiteral("折扣方案明细设置"));
    // Sets an object name such as "combo2039" and hands the same widget back as QWidget, which is
    // why the callers cast it to the type they just created.
    const auto named = [](QWidget *w, const char *kind, int id) {
        w->setObjectName(QStringLiteral("%1%2").arg(QString::fromUtf8(kind)).arg(id));
        return w;
    };
    auto *top = new QVBoxLayout(this);

    auto *content = new QGroupBox(QStringLiteral("折扣项目"), this);
    auto *contentGrid = new QGridLayout(content);
    m_type = static_cast<QComboBox *>(named(new QComboBox(content), "combo", 2039));
    m_type->addItem(QStringLiteral("收费明细打折"), kItemEditorOnCharge);
    m_type->addItem(QStringLiteral("收费大类打折"), kItemEditorOnCategory);
    m_category = static_cast<QComboBox *>(named(new QComboBox(content), "combo", 2040));
    m_charge = static_cast<QComboBox *>(named(new QComboBox(content), "combo", 2041));
    const std::pair<const char *, QComboBox *> combos[] = {
        {"折扣明细类型", m_type}, {"收费大类", m_category}, {"收费明细", m_charge}};
    for (int row = 0; row < 3; ++row) {
        contentGrid->addWidget(new QLabel(QString::fromUtf8(combos[row].first), content), row, 0);
        contentGrid->addWidget(combos[row].second, row, 1);
    }
    top->addWidget(content);

    // Builds one line of radio, edit and unit, and stores the two controls in the members passed
    // by reference. They are created without a parent; adding them to the grid gives them the
    // group box as parent.
    const auto radioRow = [&](QGridLayout *grid, int row, int radioId, const char *text, int editId, const char *unit,
                              QRadioButton *&radio, QLineEdit *&edit) {
        radio = static_cast<QRadioButton *>(named(new QRadioButton(QString::fromUtf8(text)), "radio", radioId));
        edit = static_cast<QLineEdit *>(named(new QLineEdit, "edit", editId));
        grid->addWidget(radio, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(unit)), row, 2);
    };
    auto *amount = new QGroupBox(QStringLiteral("折扣数量"), this);
    auto *amountGrid = new QGridLayout(amount);
    radioRow(amountGrid, 0, 2116, "折扣率", 2042, "%", m_rateRadio, m_rate);
    radioRow(amountGrid, 1, 2142, "折后单价", 2044, "元", m_priceRadio, m_price);
    radioRow(amountGrid, 2, 2117, "优惠金额", 2043, "元", m_offRadio, m_off);
    top->addWidget(amount);

    auto *limit = new QGroupBox(QStringLiteral("折扣限制次数（折扣大类不限制次数）"), this);
    auto *limitGrid = new QGridLayout(limit);
    radioRow(limitGrid, 0, 2127, "每年限制", 1003, "次", m_yearRadio, m_year);
    radioRow(limitGrid, 1, 2128, "总共限制", 1006, "次", m_totalRadio, m_total);
    CAmountValidator::Attach(m_year, kTimesRule);
    CAmountValidator::Attach(m_total, kTimesRule);
    top->addWidget(limit);
    for (const char *note : {"注意：1、折扣率100%代表不打折扣，0%代表免单。", "2、折扣金额请填写正数。",
                             "3、折扣限制次数为0代表不限制次数。"})
        top->addWidget(new QLabel(QString::fromUtf8(note), this));

    auto *buttons = new QHBoxLayout;
    m_save = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("保存")), "button", 1));
    m_save->setDefault(true);
    auto *quit = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("退出")), "button", 2));
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(quit);
    top->addLayout(buttons);

    // Separate groups keep the amount kind and the limit kind exclusive within themselves and
    // independent of each other.
    auto *amountGroup = new QButtonGroup(this);
    for (QRadioButton *radio : {m_rateRadio, m_priceRadio, m_offRadio})
        amountGroup->addButton(radio);
    auto *limitGroup = new QButtonGroup(this);
    limitGroup->addButton(m_yearRadio);
    limitGroup->addButton(m_totalRadio);

    connect(m_save, &QPushButton::clicked, this, &CDlgItem::Save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_type, &QComboBox::currentIndexChanged, this, &CDlgItem::OnTypeChanged);
    connect(m_category, &QComboBox::currentIndexChanged, this, &CDlgItem::OnCategoryChanged);
    connect(m_charge, &QComboBox::currentIndexChanged, this, &CDlgItem::Changed);
    for (QLineEdit *edit : {m_year, m_total, m_rate, m_price, m_off})
        connect(edit, &QLineEdit::textChanged, this, &CDlgItem::Changed);
    // ReadAmount asks for the rule attached to the edit, so typing and saving are checked against
    // the same rule.
    CAmountValidator::Attach(m_rate, AmountRule::Quantity(4));
    CAmountValidator::Attach(m_price, AmountRule::Payment());
    CAmountValidator::Attach(m_off, AmountRule::Payment());
    // The amount kinds only switch their edits; a change is a typed value.
    const std::pair<QRadioButton *, QLineEdit *> kinds[] = {{m_rateRadio, m_rate}, {m_priceRadio, m_price}, {m_offRadio, m_off}};
    // The lambda copies the array of pointers, so it stays valid after this method returns.
    // clicked comes from the user and not from setChecked, so ShowAmount has to switch the edits
    // itself.
    for (const auto &kind : kinds) {
        connect(kind.first, &QRadioButton::clicked, this, [this, kinds, kind] {
            for (const auto &other : kinds)
                other.second->setEnabled(other.first == kind.first);
        });
    }
    // Unlike the amount kinds, switching the limit kind counts as a change, since the same number
    // then means something else.
    connect(m_yearRadio, &QRadioButton::clicked, this, [this] {
        m_year->setEnabled(true);
        m_total->setEnabled(false);
        Changed();
    });
    connect(m_totalRadio, &QRadioButton::clicked, this, [this] {
        m_total->setEnabled(true);
        m_year->setEnabled(false);
        Changed();
    });
}

void CDlgItem::Changed()
{
    m_save->setEnabled(true);
}

// Shows a stored limit in the edit of its kind and disables the other: span 1 with 3 times puts
// "3" in the yearly edit. Any span but 1 is shown as a total.
void CDlgItem::ShowLimit(int span, int times)
{
    const bool perYear = span == 1;
    m_yearRadio->setChecked(perYear);
    m_totalRadio->setChecked(!perYear);
    m_year->setEnabled(perYear);
    m_total->setEnabled(!perYear);
    (perYear ? m_year : m_total)->setText(QString::number(times));
}

void CDlgItem::SetLimitEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_yearRadio, m_totalRadio, m_year, m_total})
        w->setEnabled(enabled);
}

void CDlgItem::ShowAmount(int radio, double sum)
{
    // The position in both arrays is the stored kind: 0 amount off, 1 rate, 2 unit price.
    // ReadAmount stores the same numbers, so the two must agree.
    QRadioButton *radios[] = {m_offRadio, m_rateRadio, m_priceRadio};
    QLineEdit *edits[] = {m_off, m_rate, m_price};
    // The kind is used as an array index below, so a value outside 0 to 2 leaves the amount
    // controls untouched.
    if (radio < 0 || radio > 2)
        return;
    for (int i = 0; i < 3; ++i) {
        radios[i]->setChecked(i == radio);
        edits[i]->setEnabled(i == radio);
    }
    edits[radio]->setText(QString::number(sum, 'f', radio == 1 ? 0 : 2));
}

// Fills the form while the signals are already connected, so the combos are blocked where a
// handler would interfere, and the work of those handlers is done here by hand.
void CDlgItem::ShowRecord()
{
    ShowLimit(m_item.GetSpan(), m_item.GetTimes());
    const int type = m_item.GetType();
    {
        const QSignalBlocker block(m_type);
        m_type->setCurrentIndex(type == kItemEditorOnCharge ? 0 : type == kItemEditorOnCategory ? 1 : -1);
    }
    // The blocked signal kept OnTypeChanged from running, so the restrictions of a category item
    // are applied here. They come after ShowLimit, because they replace the limit it showed.
    if (type == kItemEditorOnCategory) {
        m_charge->setEnabled(false);
        SetLimitEnabled(false);
        m_priceRadio->setEnabled(false);
        m_price->setEnabled(false);
        m_yearRadio->setChecked(false);
        m_totalRadio->setChecked(true);
        m_year->clear();
        m_total->setText(QStringLiteral("0"));
    }
    BusSend<PM_CHARGE_LIST_CATEGORIES>(m_busSend, 0, &m_categories);
    {
        // Adding the first entry to an empty combo selects it, which would fetch the charges of a
        // category nobody chose. An id that is not in the list gives index -1, so no category is
        // selected.
        const QSignalBlocker block(m_category);
        for (const ID_NAME_REF &category : m_categories)
            m_category->addItem(category.name, category.id);
        m_category->setCurrentIndex(m_category->findData(m_item.GetItemId()));
    }
    if (type == kItemEditorOnCharge && m_category->currentIndex() >= 0) {
        FillItems();
        // The record holds the category's id and the charge's text, but no charge id, so the
        // charge is found by its text. The first entry that starts with the stored text is taken.
        for (int i = 0; i < m_charge->count(); ++i) {
            if (m_charge->itemText(i).startsWith(m_item.GetItem())) {
                m_charge->setCurrentIndex(i);
                break;
            }
        }
    }
    ShowAmount(m_item.GetRadio(), m_item.GetSum());
    // Must stay last: setting the texts and the charge above runs Changed, which enables the
    // button.
    m_save->setEnabled(false);
}

void CDlgItem::OnTypeChanged()
{
    if (m_type->currentData().toInt() == kItemEditorOnCategory) {
        m_category->setEnabled(true);
        m_charge->setEnabled(false);
        SetLimitEnabled(false);
        m_priceRadio->setEnabled(false);
        m_price->setEnabled(false);
        m_yearRadio->setChecked(false);
        // An exclusive group ignores unchecking its checked radio, so it is this line that moves
        // the choice away from the yearly limit. A total of 0 means unlimited, and ReadLimit
        // stores it as span 0, times 0.
        m_totalRadio->setChecked(true);
        m_year->clear();
        m_total->setText(QStringLiteral("0"));
        // If the unit price is still the checked kind, the empty edit makes ReadAmount refuse
        // until another kind is chosen.
        m_price->clear();
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{m_category, m_charge, m_yearRadio, m_totalRadio, m_priceRadio})
            w->setEnabled(true);
        m_price->setEnabled(false);
        m_price->clear();
        // Brings back the limit held in the record, because a switch to the category type
        // overwrote the edits with 0.
        ShowLimit(m_item.GetSpan(), m_item.GetTimes());
    }
    Changed();
}

void CDlgItem::FillItems()
{
    ID_NAME_LIST items;
    // The bus call gets a raw pointer into this array, so it needs a named variable that lives
    // through the call.
    const QByteArray category = m_category->currentData().toString().toUtf8();
    BusSend<PM_CHARGE_LIST_STANDARDS>(m_busSend, category.constData(), &items);
    const QSignalBlocker block(m_charge);
    m_charge->clear();
    for (const ID_NAME_REF &item : items)
        m_charge->addItem(item.name, item.id);
    // Undoes the selection made by the first addItem, so the user has to pick a charge and
    // ReadContent can tell when none was picked.
    m_charge->setCurrentIndex(-1);
}

void CDlgItem::OnCategoryChanged()
{
    FillItems();
    Changed();
}

// Stores the amount of the checked kind and ignores text left in the other edits. The sum is
// written with six decimals, so a rate of 85 becomes "85.000000" with kind 1.
bool CDlgItem::ReadAmount()
{
    const struct {
        QRadioButton *radio;
        QLineEdit *edit;
        int kind;
        const char *missing;
    } amounts[] = {{m_rateRadio, m_rate, 1, "请填写折扣率！"},
                   {m_offRadio, m_off, 0, "请填写优惠金额！"},
                   {m_priceRadio, m_price, 2, "请填写折后金额！"}};
    for (const auto &amount : amounts) {
        if (!amount.radio->isChecked())
            continue;
        if (amount.edit->text().isEmpty())
            return Refuse(amount.missing);
        const std::optional<double> sum = ParseAmount(amount.edit->text(), CAmountValidator::RuleOf(amount.edit));
        if (!sum)
            return Refuse(SystemText::kWrongAmount);
        m_item.SetValue(QStringLiteral("sum"), QString::number(*sum, 'f', 6));
        m_item.SetValue(QStringLiteral("radio"), QString::number(amount.kind));
    }
    return true;
}

// Goes by the checked radio, not by whether the edit is enabled, so the disabled "0" of a category
// item is read as well. A typed yearly 3 is stored as span 1, times 3.
bool CDlgItem::ReadLimit()
{
    const struct {
        QRadioButton *radio;
        QLineEdit *edit;
        int span;
        const char *missing;
    } limits[] = {{m_yearRadio, m_year, 1, "请填写每年限制次数！"}, {m_totalRadio, m_total, 0, "请填写总共限制次数！"}};
    for (const auto &limit : limits) {
        if (!limit.radio->isChecked())
            continue;
        if (limit.edit->text().isEmpty())
            return Refuse(limit.missing);
        const std::optional<double> times = ParseAmount(limit.edit->text(), kTimesRule);
        if (!times) {
            limit.edit->setFocus();
            return Refuse(kWrongTimes);
        }
        m_item.SetValue(QStringLiteral("span"), QString::number(limit.span));
        m_item.SetValue(QStringLiteral("times"), QString::number(qint64(*times)));
    }
    return true;
}

bool CDlgItem::ReadContent()
{
    if (m_type->currentIndex() < 0)
        return Refuse("请选择折扣类型！");
    const int type = m_type->currentData().toInt();
    m_item.SetValue(QStringLiteral("type"), QString::number(type));
    if (m_category->currentIndex() < 0)
        return Refuse("请选择折扣大类！");
    // The id stored is the category's for both types. A charge item adds the charge's text below,
    // which ShowRecord later searches for.
    m_item.SetValue(QStringLiteral("itemid"), m_category->currentData().toString());
    if (type == kItemEditorOnCategory) {
        m_item.SetValue(QStringLiteral("item"), m_category->currentText());
        return true;
    }
    if (m_charge->currentIndex() < 0)
        return Refuse("请选择折扣明细！");
    m_item.SetValue(QStringLiteral("item"), m_charge->currentText());
    return true;
}

bool CDlgItem::Save()
{
    // The readers write into the caller's record as they pass, and a refusal ends the chain, so
    // the user sees one message at a time and the dialog stays open.
    if (!ReadAmount() || !ReadLimit() || !ReadContent())
        return false;
    accept();
    return true;
}
