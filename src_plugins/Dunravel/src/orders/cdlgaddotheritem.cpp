// See cdlgaddotheritem.h.
#include "cdlgaddotheritem.h"

#include "labcatalogue.h"
#include "labchoices.h"
#include "tasktermrecord.h"

#include "messagebox.h"
#include "trevassa.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// The order view fills its own shade list, 1112, from the same term class, so both offer the same
// names.
constexpr int kShadeTermClass = 38;

} // namespace

// Only the pointer item is kept, so the caller's OTHER_ITEM has to outlive the dialog; nothing is
// written to it before accept(). The product list starts empty and is filled only once the user
// picks a type.
CDlgAddOtherItem::CDlgAddOtherItem(PFN_BUS_SEND busSend, const QString &labId, OTHER_ITEM *item, QWidget *parent)
    : QDialog(parent)
    , m_item(item)
    , m_types(new QComboBox(this))
    , m_products(new QComboBox(this))
    , m_shades(new QComboBox(this))
    , m_teeth(new CTrevassa(this))
    , m_quantity(new QLineEdit(this))
    , m_period(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("添加其他修复体"));
    m_teeth->Create(QRect(0, 0, 137, 39), this, 2000, 110, true, false);
    m_teeth->setMinimumSize(m_teeth->GetAutoSize().expandedTo(QSize(137, 39)));
    m_shades->setEditable(true);
    m_shades->addItems(LabChoices::TermNames(busSend, kShadeTermClass));
    // Adding entries to an empty combo box selects the first one; without this reset accept()
    // would store a shade nobody picked.
    m_shades->setCurrentIndex(-1);
    LabChoices::FillOrderTypes(m_types, labId);
    const struct {
        QWidget *widget;
        int id;
        const char *label;
    } rows[] = {{m_types, 1066, "订单类型"}, {m_products, 1065, "修复体"}, {m_teeth, 2000, "牙位"},
                {m_shades, 1112, "比色"},    {m_quantity, 2194, "数量"},  {m_period, 2198, "保修期"}};
    auto *form = new QFormLayout(this);
    for (const auto &row : rows) {
        row.widget->setObjectName(QString::number(row.id));
        form->addRow(QString::fromUtf8(row.label), row.widget);
    }
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgAddOtherItem::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgAddOtherItem::reject);
    // activated fires for the user's choice only, not for an index set by code.
    connect(m_types, qOverload<int>(&QComboBox::activated), this,
            [this] { LabChoices::FillProducts(m_products, LabChoices::ChosenId(m_types)); });
    connect(m_products, qOverload<int>(&QComboBox::activated), this, [this] {
        // A product the catalogue does not know leaves the period as it stands.
        if (CTaskTermRecord *product = LabCatalogue::FindTaskTerm(LabChoices::ChosenId(m_products)))
            m_period->setText(product->GetPeriod());
    });
    // Each change of the teeth overwrites the quantity, including one typed by hand.
    connect(m_teeth, &CTrevassa::trevassaNotify, this, [this](const TREVASSA_NOTIFY &notify) {
        if (notify.code == CTrevassa::SelectionChanged)
            m_quantity->setText(QString::asprintf("%d", int(notify.value)));
    });
}

// Only the product is required. Without one the dialog stays open and the caller's item is
// untouched; the other fields are stored as they stand, even empty.
void CDlgAddOtherItem::accept()
{
    const QString product = LabChoices::ChosenId(m_products);
    if (product.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择修复体！"), QStringLiteral("提示"));
        return;
    }
    *m_item = OTHER_ITEM{product, m_teeth->GetPos(), m_quantity->text(), m_shades->currentText(), m_period->text()};
    QDialog::accept();
}
