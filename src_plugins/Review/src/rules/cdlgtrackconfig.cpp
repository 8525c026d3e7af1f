// See cdlgtrackconfig.h. A category is ticked when all its items are; ticking
// it ticks them all.
#include "cdlgtrackconfig.h"

#include "reviewrulestore.h"

#include "messagebox.h"
#include "savepass.h"
#include "savewait.h"
#include "systemtexts.h"
#include "treechecks.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Edits one automatic revisit rule, or makes a new one when it is given an empty rule. ShowRule
// puts the stored values into the controls that BuildControls made, and OnOk checks the input,
// builds a changed copy and has it stored. m_original stays untouched throughout, as the state the
// store compares against; m_saved takes the new values only after a successful write. The charge
// items travel as one text of names, each closed by ";", which NamesOfDetail splits and
// CheckedItemNames builds.
const int kTrackKindOrder[] = {1, 2, 3, 4, 0};
// Runs parallel to kTrackKindOrder: the text at position i belongs to the kind at position i, so
// the last button is kind 0. Both arrays must be reordered together.
const char *const kTrackKindTexts[] = {"患者挂号后", "患者新增收费后", "新增病历后", "治疗计划完成后",
                                       "收费中含有指定收费明细项目时"};
constexpr int kKindByItems = 0;

// Because each name ends in ";", the split leaves one empty piece at the end: "A;B;" gives "A",
// "B" and "". Dropping it leaves the two names. An empty detail splits into a single empty piece,
// so removeLast has something to remove and the list comes out empty.
QStringList NamesOfDetail(const QString &detail)
{
    QStringList names = detail.split(QLatin1Char(';'));
    names.removeLast();
    return names;
}

} // namespace

CDlgTrackConfig::CDlgTrackConfig(PFN_BUS_SEND busSend, const ReviewRules::Rule &rule, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_original(rule)
    , m_saved(rule)
{
    setWindowTitle(QStringLiteral("回访追踪规则设置"));
    setObjectName(QStringLiteral("CDlgTrackConfig"));
    BuildControls();
    ShowRule();
}

// Signs and leading blanks are accepted: " +12 days" gives 12, "1.5" gives 1 and "-3" gives -3. A
// number too large for an int makes toInt return 0, so OnOk turns it down like a text without
// digits.
int CDlgTrackConfig::LeadingNumber(const QString &text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = leading.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

void CDlgTrackConfig::BuildControls()
{
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_enabled = new QCheckBox(QStringLiteral("是否启用"), this);
    m_enabled->setObjectName(QStringLiteral("enabled"));
    left->addWidget(m_enabled);
    auto *form = new QGridLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("revname"));
    m_days = new QLineEdit(this);
    m_days->setObjectName(QStringLiteral("days"));
    form->addWidget(new QLabel(QStringLiteral("回访内容"), this), 0, 0);
    form->addWidget(m_name, 0, 1);
    form->addWidget(m_days, 1, 0);
    form->addWidget(new QLabel(QStringLiteral("天后的回访信息。"), this), 1, 1);
    left->addLayout(form);
    m_doctorReviews = new QCheckBox(QStringLiteral("指定回访人为主治医生"), this);
    m_doctorReviews->setObjectName(QStringLiteral("doctorReviews"));
    left->addWidget(m_doctorReviews);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    left->addWidget(line);
    left->addWidget(new QLabel(QStringLiteral("满足以下条件，自动生成回访信息。"), this));
    for (int i = 0; i < 5; ++i) {
        // The five buttons share the dialog as parent, which makes Qt treat them as one exclusive
        // group. Their object names carry the kind, not the position, so the last one is "kind0".
        m_kinds[i] = new QRadioButton(QString::fromUtf8(kTrackKindTexts[i]), this);
        m_kinds[i]->setObjectName(QStringLiteral("kind%1").arg(kTrackKindOrder[i]));
        left->addWidget(m_kinds[i]);
    }
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("ok"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgTrackConfig::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    left->addStretch();
    left->addWidget(buttons);
    outer->addLayout(left);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("收费明细项目列表"), this));
    m_items = new QTreeWidget(this);
    m_items->setObjectName(QStringLiteral("items"));
    m_items->setHeaderHidden(true);
    m_items->setMinimumSize(220, 300);
    // Connected before ShowRule fills the tree, so the filling itself raises this signal;
    // m_propagating keeps the handler out meanwhile.
    connect(m_items, &QTreeWidget::itemChanged, this, &CDlgTrackConfig::OnItemChanged);
    right->addWidget(m_items);
    outer->addLayout(right);
}

void CDlgTrackConfig::ShowRule()
{
    m_name->setText(m_original.value(QStringLiteral("revname")));
    // A new rule has no day count and shows 0, which OnOk refuses until the user enters one.
    m_days->setText(QString::number(m_original.value(QStringLiteral("revspantime")).toInt()));
    m_enabled->setChecked(m_original.value(QStringLiteral("revcheck")).toInt() != 0);
    m_doctorReviews->setChecked(m_original.value(QStringLiteral("revman")).toInt() != 0);
    const QString kind = m_original.value(QStringLiteral("revhalf"));
    // An empty revhalf would read as 0 and select the charge item kind. The isEmpty test leaves
    // all buttons off for a new rule, so the user has to choose.
    for (int i = 0; i < 5; ++i)
        m_kinds[i]->setChecked(!kind.isEmpty() && kind.toInt() == kTrackKindOrder[i]);
    FillItemTree(NamesOfDetail(m_original.value(QStringLiteral("detail"))));
}

void CDlgTrackConfig::FillItemTree(const QStringList &names)
{
    // Each setCheckState below raises itemChanged. Without the flag the handler would spread
    // half-built states through the tree and overwrite ticks that come from the rule.
    m_propagating = true;
    ID_NAME_LIST categories;
    BusSend<PM_CHARGE_LIST_CATEGORIES>(m_busSend, 0, &categories);
    for (const ID_NAME_REF &category : categories) {
        auto *top = new QTreeWidgetItem(m_items, {category.name});
        top->setCheckState(0, Qt::Unchecked);
        ID_NAME_LIST items;
        // The bytes are held in a variable because the bus call gets a bare pointer into them.
        const QByteArray id = category.id.toUtf8();
        BusSend<PM_CHARGE_LIST_STANDARDS>(m_busSend, id.constData(), &items);
        // A category without items starts as false and stays unticked. With three items of which
        // two are named by the rule, it ends unticked as well.
        bool all = !items.empty();
        for (const ID_NAME_REF &item : items) {
            auto *child = new QTreeWidgetItem(top, {item.name});
            const bool ticked = names.contains(item.name);
            child->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
            all = all && ticked;
        }
        top->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
    }
    m_propagating = false;
}

void CDlgTrackConfig::OnItemChanged(QTreeWidgetItem *item)
{
    if (m_propagating || !item)
        return;
    // SpreadTreeCheck changes other items, and each change would call this handler again; the flag
    // limits the work to the item the user clicked.
    m_propagating = true;
    SpreadTreeCheck(item);
    m_propagating = false;
}

// Returns the kind, not the button position, and -1 when nothing is chosen. Kind 0 is a valid
// answer, so callers must test for below 0.
int CDlgTrackConfig::ChosenKind() const
{
    for (int i = 0; i < 5; ++i) {
        if (m_kinds[i]->isChecked())
            return kTrackKindOrder[i];
    }
    return -1;
}

// Only the items count; a category's own tick is not stored. Ticking "A" and "C" gives "A;C;" in
// tree order, and no ticks give an empty text. The closing ";" after the last name is required,
// since readers drop whatever follows it.
QString CDlgTrackConfig::CheckedItemNames() const
{
    QString detail;
    for (int c = 0; c < m_items->topLevelItemCount(); ++c) {
        QTreeWidgetItem *category = m_items->topLevelItem(c);
        for (int i = 0; i < category->childCount(); ++i) {
            if (category->child(i)->checkState(0) == Qt::Checked)
                detail += category->child(i)->text(0) + QLatin1Char(';');
        }
    }
    return detail;
}

void CDlgTrackConfig::OnOk()
{
    // The pass lives until OnOk returns, so it covers the message boxes and the wait for the
    // server as well as the checks.
    const CSavePass pass(this);
    if (!pass)
        return;
    if (m_name->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("请填写回访内容！"), windowTitle());
        return;
    }
    const int days = LeadingNumber(m_days->text());
    if (days <= 0) {
        ShowMessageBox(QStringLiteral("回访间隔天数必须大于0！"), windowTitle());
        return;
    }
    const int kind = ChosenKind();
    if (kind < 0) {
        ShowMessageBox(QStringLiteral("请选择规则条件！"), windowTitle());
        return;
    }
    // Starting from the original carries over the fields that have no control here, such as the
    // id.
    ReviewRules::Rule edited = m_original;
    edited.insert(QStringLiteral("revname"), m_name->text());
    // The parsed number is stored, not the typed text: "7x" becomes "7".
    edited.insert(QStringLiteral("revspantime"), QString::number(days));
    edited.insert(QStringLiteral("revcheck"), m_enabled->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    edited.insert(QStringLiteral("revman"), m_doctorReviews->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    edited.insert(QStringLiteral("revhalf"), QString::number(kind));
    // The ticks count for kind 0 alone. Saving any other kind empties detail, even if items are
    // still ticked in the tree.
    edited.insert(QStringLiteral("detail"), kind == kKindByItems ? CheckedItemNames() : QString());
    // The editor stays painted while the save waits for the server.
    CSaveWait wait(this, m_busSend);
    const CTableRecord::WriteResult result =
        wait.RunWrite([&] { return ReviewRuleStore::Write(m_busSend, m_original, edited); });
    // Called for every result, before the switch, with the result passed along. A message box or
    // accept must not come first, as the list reads the cache again for its next edit.
    ReviewRuleStore::Keep(m_busSend, m_original, edited, result);
    switch (result) {
    case CTableRecord::WriteResult::Done:
        m_saved = edited;
        ShowMessageBox(QStringLiteral("规则保存成功！"), windowTitle());
        accept();
        return;
    // Here and on failure the dialog stays open with the user's input, and m_saved keeps its
    // earlier values.
    case CTableRecord::WriteResult::ChangedElsewhere:
        ShowWarning(QString::fromUtf8(SystemText::kChangedElsewhere), windowTitle());
        return;
    case CTableRecord::WriteResult::Failed:
        ShowWarning(wait.ServerTrouble() ? wait.FailureText() : QStringLiteral("数据库保存失败！"), windowTitle());
        return;
    }
}
