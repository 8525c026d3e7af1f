// See cdlgtrack.h. Rows carry the rule id as the first cell's name; the
// rule itself is read from the cache when it is edited.
#include "cdlgtrack.h"

#include "cdlgtrackconfig.h"
#include "reviewrulestore.h"

#include "gridctrl.h"
#include "gridtypes.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"
#include "systemtexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows the automatic revisit rules in a grid and lets the user add, edit and delete them. The
// constructor fills the grid once; after that a successful change touches just its own row,
// through FillRuleRow or DeleteRow. A double click reaches EditRow by way of OnGridNotice, and the
// id kept in the row leads back to the rule. The grid follows the store: a cancelled or failed
// change leaves the rows as they were.
const ListGridColumn kTrackColumns[] = {
    {"是否启用", 60}, {"几天后", 80}, {"回访人", 80}, {"回访内容", 200}, {"规则详细", 270},
};

// The text depends on the kind in revhalf. A missing or non-numeric revhalf reads as 0 and so
// gives the charge item text; a number outside 0 to 4 gives an empty cell.
QString RuleDetailText(const ReviewRules::Rule &rule)
{
    switch (rule.value(QStringLiteral("revhalf")).toInt()) {
    case 0:
        return QStringLiteral("收费中包含：") + rule.value(QStringLiteral("detail"));
    case 1:
        return QStringLiteral("患者挂号后");
    case 2:
        return QStringLiteral("患者新增收费后");
    case 3:
        return QStringLiteral("新增病历后");
    case 4:
        return QStringLiteral("治疗计划完成后");
    default:
        return QString();
    }
}

// Returns a copy, so an editor can work on it without touching the cache. An id that is no longer
// cached gives an empty rule, which callers must check for.
ReviewRules::Rule CachedRule(PFN_BUS_SEND busSend, const QString &id)
{
    for (const ReviewRules::Rule &rule : ReviewRules::GetRuleCache(busSend)) {
        if (rule.value(QStringLiteral("id")) == id)
            return rule;
    }
    return {};
}

} // namespace

void CDlgTrack::Open(PFN_BUS_SEND busSend, QWidget *parent)
{
    CDlgTrack dialog(busSend, parent);
    dialog.exec();
}

CDlgTrack::CDlgTrack(PFN_BUS_SEND busSend, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
{
    setWindowTitle(QStringLiteral("自动回访设置"));
    setObjectName(QStringLiteral("CDlgTrack"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("满足以下条件，则自动生成回访信息"), this));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("双击进行修改"), this));
    row->addStretch();
    auto *add = new QPushButton(QStringLiteral("新规则"), this);
    add->setObjectName(QStringLiteral("newRule"));
    auto *remove = new QPushButton(QStringLiteral("删除规则"), this);
    remove->setObjectName(QStringLiteral("deleteRule"));
    connect(add, &QPushButton::clicked, this, &CDlgTrack::OnNewRule);
    connect(remove, &QPushButton::clicked, this, &CDlgTrack::OnDeleteRule);
    row->addWidget(add);
    row->addWidget(remove);
    layout->addLayout(row);
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), this, 2000);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setMinimumSize(720, 260);
    ListGrid::Setup(m_grid, &m_mgr, kTrackColumns);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &CGridCtrl::notify, this, &CDlgTrack::OnGridNotice);
    // The arguments narrow nothing: false takes the disabled rules too, and -1 stands for every
    // kind. The event handlers ask for enabled rules of one kind instead.
    for (const ReviewRules::Rule &rule : ReviewRules::SelectRules(m_busSend, false, -1))
        FillRuleRow(rule, -1);
    m_grid->Refresh();
}

void CDlgTrack::FillRuleRow(const ReviewRules::Rule &rule, int row)
{
    if (row < 0)
        row = m_grid->InsertRow(QString());
    // The id has to be set again even for an existing row, because EditRow and OnDeleteRule know
    // the rule by this name alone.
    m_grid->SetCellName(row, 0, rule.value(QStringLiteral("id")));
    // The order must match kTrackColumns. A rule with revcheck "1", revspantime "7" and revman "0"
    // shows as 启用, 7天后, 未指定, then its revisit text and its condition.
    const QString texts[] = {
        rule.value(QStringLiteral("revcheck")).toInt() != 0 ? QStringLiteral("启用") : QStringLiteral("停用"),
        QStringLiteral("%1天后").arg(rule.value(QStringLiteral("revspantime")).toInt()),
        rule.value(QStringLiteral("revman")).toInt() != 0 ? QStringLiteral("主治医生") : QStringLiteral("未指定"),
        rule.value(QStringLiteral("revname")),
        RuleDetailText(rule),
    };
    for (int col = 0; col < 5; ++col)
        m_grid->SetItemText(row, col, texts[col]);
}

void CDlgTrack::OnNewRule()
{
    CDlgTrackConfig editor(m_busSend, ReviewRules::Rule(), this);
    if (editor.exec() != QDialog::Accepted)
        return;
    FillRuleRow(editor.Saved(), -1);
    m_grid->Refresh();
}

void CDlgTrack::EditRow(int row)
{
    // Header rows count as rows here, so a double click on the header ends at this check.
    if (row < m_grid->GetFixedRowCount() || row >= m_grid->GetRowCount())
        return;
    const ReviewRules::Rule rule = CachedRule(m_busSend, m_grid->GetCellName(row, 0));
    // The rule may have left the cache since the grid was filled. An empty rule must not go on,
    // since the editor would take it for a new one.
    if (rule.isEmpty())
        return;
    CDlgTrackConfig editor(m_busSend, rule, this);
    if (editor.exec() != QDialog::Accepted)
        return;
    FillRuleRow(editor.Saved(), row);
    m_grid->Refresh();
}

void CDlgTrack::OnDeleteRule()
{
    const int row = m_grid->GetFocusCell().row;
    if (row < m_grid->GetFixedRowCount() || row >= m_grid->GetRowCount())
        return;
    if (ShowMessageBox(QStringLiteral("您确实要删除选中的追踪规则吗？"), QStringLiteral("提示"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) != QMessageBox::Yes)
        return;
    // The list stays painted while the deletion waits for the server.
    const QString id = m_grid->GetCellName(row, 0);
    // The id was read before the wait, and the cache and the grid are changed only after the
    // deletion went through. On failure the rule stays in both and can be deleted again.
    CSaveWait wait(this, m_busSend);
    if (!wait.Run([&] { return ReviewRuleStore::Delete(m_busSend, id); })) {
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QString::fromUtf8(SystemText::kOperationFailed),
                       windowTitle());
        return;
    }
    ReviewRuleStore::Forget(m_busSend, id);
    m_grid->DeleteRow(row);
    m_grid->Refresh();
}

void CDlgTrack::OnGridNotice(const NM_GRIDVIEW &nm)
{
    if (nm.code == NM_DBLCLK)
        EditRow(nm.iRow);
}
