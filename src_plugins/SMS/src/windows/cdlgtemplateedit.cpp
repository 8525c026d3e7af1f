// See cdlgtemplateedit.h.
#include "cdlgtemplateedit.h"

#include "cdlgsend.h"
#include "savepass.h"
#include "smsdata.h"
#include "smsmodule.h"

#include "columnlimits.h"
#include "messagebox.h"
#include "savewait.h"
#include "textlimit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// Edits the name and text of one template and saves them. The constructor fills the fields from
// the given template, or leaves them empty for a new one, and keeps Save disabled until something
// changes. On accept the values go into a copy, which is stored first; only then is the existing
// object overwritten or a new one created and handed to the module's list and an open compose
// window. After a new template is saved, m_task points to it, which is how the caller gets it from
// Template().
CDlgTemplateEdit::CDlgTemplateEdit(CSmsModule &module, SMS_TASK *task, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_task(task)
{
    setWindowTitle(QStringLiteral("短信模板设置"));
    setObjectName(QStringLiteral("CDlgTemplateEdit"));
    auto *layout = new QFormLayout(this);
    m_name = new QLineEdit(task ? task->name : QString());
    m_name->setObjectName(QStringLiteral("templateName"));
    CColumnLimits::Apply(m_module.BusSend(), QStringLiteral("sms_template"), {std::pair{m_name, "name"}});
    m_text = new QPlainTextEdit(task ? task->text : QString());
    m_text->setObjectName(QStringLiteral("templateText"));
    CTextLimit::Apply(m_module.BusSend(), QStringLiteral("sms_template"), {{m_text, "text"}});
    auto *tags = new QPlainTextEdit(QStringLiteral("模板标签说明：\n<PatName>病人名字\n<Call>先生/女士/小朋友\n<Hospital>医院名称\n<Tel>预约电话"));
    tags->setReadOnly(true);
    layout->addRow(QStringLiteral("模板名称"), m_name);
    layout->addRow(QStringLiteral("模板内容"), m_text);
    layout->addRow(tags);
    auto *buttons = new QDialogButtonBox;
    m_save = buttons->addButton(QStringLiteral("保 存"), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("saveTemplate"));
    m_save->setEnabled(false);
    buttons->addButton(QStringLiteral("退出"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgTemplateEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgTemplateEdit::reject);
    // Connected after the fields were filled, so the initial text does not count as a change.
    connect(m_name, &QLineEdit::textChanged, m_save, [this] { m_save->setEnabled(true); });
    connect(m_text, &QPlainTextEdit::textChanged, m_save, [this] { m_save->setEnabled(true); });
    layout->addRow(buttons);
}

void CDlgTemplateEdit::accept()
{
    // Without a pass the call ends before anything is read or written.
    const CSavePass pass(this);
    if (!pass)
        return;
    if (m_name->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("模板名称不能为空！"), windowTitle());
        return;
    }
    // The template in memory changes only once it is stored; a failed save
    // keeps the editor open for the next try.
    const bool isNew = !m_task;
    // For an existing template the copy carries over its id and the fields not shown here; a new
    // one starts from default values.
    SMS_TASK edited = isNew ? SMS_TASK{} : *m_task;
    // The id has to be there before the save, because SaveTemplate receives it inside edited.
    if (isNew)
        BusSend<PM_DB_NEW_ID>(m_module.BusSend(), 0, &edited.id);
    edited.name = m_name->text();
    edited.text = m_text->toPlainText();
    edited.kind = 0;
    CSaveWait wait(this, m_module.BusSend());
    if (!wait.Run([&] { return SmsData::SaveTemplate(m_module.BusSend(), edited, isNew, nullptr); })) {
        ShowMessageBox(SmsData::FailureText(wait, QStringLiteral("数据库保存失败！")), windowTitle());
        return;
    }
    // The object is created only after the save succeeded, so a failed attempt leaves m_task null
    // and the next try is again treated as new.
    if (isNew) {
        m_task = new SMS_TASK(edited);
        m_module.Lists().AppendTemplate(m_task);
        if (CDlgSend *compose = m_module.ComposeDialog())
            compose->AddTemplate(m_task);
    } else {
        *m_task = edited;
    }
    ShowMessageBox(QStringLiteral("保存成功！"), windowTitle());
    QDialog::accept();
}
