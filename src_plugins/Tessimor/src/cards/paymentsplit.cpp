/*
 * Builds a box of nine amount edits with a salesman list and turns their texts into numbers for
 * the dialog that owns it. The constructor makes the edits and reports every text change through
 * SumChanged; Fill then asks the host for the payment methods and the salesmen. Sum adds up
 * Values, and both take a text that is no amount as 0, so HasWrongAmount must be asked before the
 * figures are relied on.
 */
#include "paymentsplit.h"

#include "amountvalidator.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kFirstEdit = 2998;   // 2998, 3000, 3002 ... 3014; each label the id before
constexpr int kSalesmenMask = 0x20;
const char *const kCaptions[] = {"现  金", "银行卡", "医保卡", "赠  券", "其他1", "其他2", "其他3", "其他4", "其他5"};

} // namespace

CPaymentSplit::CPaymentSplit(PFN_BUS_SEND busSend, const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
    , m_busSend(busSend)
{
    setObjectName(QStringLiteral("group2146"));
    auto *grid = new QGridLayout(this);
    for (int i = 0; i < kFields; ++i) {
        const int id = kFirstEdit + 2 * i;
        auto *caption = new QLabel(QString::fromUtf8(kCaptions[i]), this);
        caption->setObjectName(QStringLiteral("label%1").arg(id - 1));
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setObjectName(QStringLiteral("edit%1").arg(id));
        // Cash and bank card are open from the start; the other seven wait for Fill to find an
        // enabled method.
        m_edits[i]->setEnabled(i < 2);
        CAmountValidator::Attach(m_edits[i], AmountRule::Payment());
        grid->addWidget(caption, i / 3, (i % 3) * 2);
        grid->addWidget(m_edits[i], i / 3, (i % 3) * 2 + 1);
        // textChanged also fires for text set by code, so the sum follows that too.
        connect(m_edits[i], &QLineEdit::textChanged, this, [this] { emit SumChanged(Sum()); });
    }
    grid->addWidget(new QLabel(QStringLiteral("业务员"), this), 3, 0);
    m_salesman = new QComboBox(this);
    m_salesman->setObjectName(QStringLiteral("combo2039"));
    grid->addWidget(m_salesman, 3, 1, 1, 2);
}

void CPaymentSplit::Fill()
{
    PAY_METHOD_LIST methods;
    BusSend<PM_CHARGE_LIST_PAYMENT_METHODS>(m_busSend, 0, &methods);
    // Methods go in after cash and bank card: the first takes index 2, that is label3001 and
    // edit3002. Seven fit, later ones are dropped.
    int n = 2;
    for (const PAY_METHOD *method : methods) {
        if (n >= kFields || !method)
            break;
        if (QLabel *caption = findChild<QLabel *>(QStringLiteral("label%1").arg(kFirstEdit + 2 * n - 1)))
            caption->setText(method->name);
        m_edits[n]->setEnabled(method->enabled);
        ++n;
    }
    WORKER_LIST salesmen;
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, kSalesmenMask, &salesmen);
    // The empty first entry carries no data, so SalesmanId answers an empty string for it. Items
    // are appended without clearing: a second Fill would list the salesmen twice.
    m_salesman->addItem(QString());
    for (const WORKER_ITEM &worker : salesmen)
        m_salesman->addItem(worker.name, worker.id);
}

std::array<double, CPaymentSplit::kFields> CPaymentSplit::Values() const
{
    std::array<double, kFields> values{};
    for (int i = 0; i < kFields; ++i)
        values[i] = ParseAmount(m_edits[i]->text(), AmountRule::Signed()).value_or(0);
    return values;
}

double CPaymentSplit::Sum() const
{
    double sum = 0;
    for (double value : Values())
        sum += value;
    return sum;
}

// A typed minus counts, "-0" too: it means the other direction, never 0.
bool CPaymentSplit::HasNegative() const
{
    for (const QLineEdit *edit : m_edits) {
        if (edit->text().trimmed().startsWith(QLatin1Char('-')))
            return true;
    }
    return false;
}

bool CPaymentSplit::HasWrongAmount() const
{
    for (const QLineEdit *edit : m_edits) {
        if (!ParseAmount(edit->text(), AmountRule::Signed()))
            return true;
    }
    return false;
}

QString CPaymentSplit::SalesmanId() const
{
    return m_salesman->currentData().toString();
}
