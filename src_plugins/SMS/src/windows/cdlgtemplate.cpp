// See cdlgtemplate.h.
#include "cdlgtemplate.h"

#include "cdlgsend.h"
#include "cdlgtemplateedit.h"
#include "smsdata.h"
#include "smsbutton.h"
#include "smsmodule.h"

#include "gridctrl.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lists the message templates and lets the user add, edit or delete them. Each row holds a pointer
// to its template, which FocusTemplate hands to the edit and delete actions. Adding and editing
// run in CDlgTemplateEdit, which does the saving itself, so this dialog only redraws the row
// afterwards. Deletion is done here and has to clear the database, the compose window, the
// module's list and the grid.
const ListGridColumn kTemplateColumns[] = {{"模板名称", 300}, {"模板内容", 300}};


} // namespace

CDlgTemplate::CDlgTemplate(CSmsModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("短信模板管理"));
    setObjectName(QStringLiteral("CDlgTemplate"));
    auto *layout = new QVBoxLayout(this);
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(0, 0, 620, 320), this, 2001);
    m_grid->setObjectName(QStringLiteral("templateList"));
    ListGrid::Setup(m_grid, &m_gridMgr, kTemplateColumns);
    layout->addWidget(m_grid, 1);
    // A double click acts on the focused row, just like the edit button; the position in the
    // notice is not used.
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK)
            EditTemplate();
    });
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    connect(AddSmsButton(bar, "添 加", "addTemplate"), &QPushButton::clicked, this, &CDlgTemplate::AddTemplate);
    connect(AddSmsButton(bar, "修 改", "editTemplate"), &QPushButton::clicked, this, &CDlgTemplate::EditTemplate);
    connect(AddSmsButton(bar, "删 除", "deleteTemplate"), &QPushButton::clicked, this, &CDlgTemplate::DeleteTemplate);
    connect(AddSmsButton(bar, "关 闭", "closeTemplates"), &QPushButton::clicked, this, &CDlgTemplate::reject);
    layout->addLayout(bar);
    for (SMS_TASK *task : m_module.Lists().LoadSmsList(false))
        ShowTemplate(m_grid->InsertRow(QString()), task);
    m_grid->Refresh();
}

void CDlgTemplate::ShowTemplate(int row, SMS_TASK *task)
{
    m_grid->SetItemText(row, 0, task->name);
    // FocusTemplate casts this value back to the pointer, so a row must not outlive its template.
    m_grid->SetItemData(row, 0, reinterpret_cast<intptr_t>(task));
    m_grid->SetItemText(row, 1, task->text);
}

// Sets row even when it returns null, so callers test the pointer before using row. Row 0 is the
// header and yields null.
SMS_TASK *CDlgTemplate::FocusTemplate(int &row) const
{
    row = m_grid->GetFocusCell().row;
    if (row < 1 || row >= m_grid->GetRowCount())
        return nullptr;
    return reinterpret_cast<SMS_TASK *>(m_grid->GetItemData(row, 0));
}

void CDlgTemplate::AddTemplate()
{
    CDlgTemplateEdit editor(m_module, nullptr, this);
    if (editor.exec() == QDialog::Accepted && editor.Template()) {
        ShowTemplate(m_grid->InsertRow(QString()), editor.Template());
        m_grid->Refresh();
    }
}

void CDlgTemplate::EditTemplate()
{
    int row = -1;
    SMS_TASK *task = FocusTemplate(row);
    if (!task)
        return;
    CDlgTemplateEdit editor(m_module, task, this);
    if (editor.exec() == QDialog::Accepted) {
        // The editor has written the changes into this same object, so the row is simply filled
        // from it again.
        ShowTemplate(row, task);
        m_grid->Refresh();
    }
}

void CDlgTemplate::DeleteTemplate()
{
    int row = -1;
    SMS_TASK *task = FocusTemplate(row);
    if (!task)
        return;
    if (!AskYesNo(QStringLiteral("您确实要删除: “%1”吗？").arg(task->name), QStringLiteral("提示")))
        return;
    const QString id = task->id;
    CSaveWait wait(this, m_module.BusSend());
    // Nothing in memory or on screen changes until the stored row is gone; a failure leaves the
    // template usable everywhere.
    if (!wait.Run([&] { return SmsData::DeleteTemplateRow(m_module.BusSend(), id); })) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        return;
    }
    // The compose window must never offer a freed template.
    if (CDlgSend *compose = m_module.ComposeDialog())
        compose->RemoveTemplate(task);
    m_module.Lists().DeleteTemplate(task);
    m_grid->DeleteRow(row);
    m_grid->Refresh();
}
