// Saving writes name and initials through the term record; what the table
// then holds (apostrophes become back-quotes there) is what the cache keeps.
#include "dlg_class_new.h"

#include "columnlimits.h"
#include "messagebox.h"
#include "olbrecht.h"
#include "savepass.h"
#include "savewait.h"
#include "termrecord.h"
#include "textlimit.h"
#include "termmodule.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include "systemtexts.h"

namespace {


} // namespace

// Builds the form, limits both inputs to their columns and only then loads the term, so the limits
// already hold when text arrives. A null term means a new one.
CDlg_Class_New::CDlg_Class_New(CTermModule &module, PFN_BUS_SEND busSend, TERM_ITEM *term, const QString &caption,
                               QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_busSend(busSend)
    , m_term(term)
{
    setWindowTitle(QStringLiteral("新增、修改词语"));
    m_class = new QComboBox(this);
    m_class->setObjectName(QStringLiteral("class"));
    m_name = new QTextEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setAcceptRichText(false);
    m_name->setFixedHeight(80);
    m_spell = new QLineEdit(this);
    m_spell->setObjectName(QStringLiteral("spell"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("类别"), m_class);
    form->addRow(QStringLiteral("名称"), m_name);
    form->addRow(QStringLiteral("拼音"), m_spell);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlg_Class_New::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlg_Class_New::reject);

    // GetTermCache also loads the terms when the cache is empty, which the later NextTermCode call
    // does not do itself. The class id travels as item data, and SaveTerm reads it back from
    // there.
    for (const TERM_CLASS_ENTRY &entry : m_module.GetTermCache().Classes())
        m_class->addItem(entry.caption, entry.classId);
    // Filling an empty combo box selects its first entry; clearing that leaves the class open when
    // no caption matches, and accept then asks for one.
    m_class->setCurrentIndex(-1);
    for (int i = 0; i < m_class->count(); ++i) {
        // The first class that begins with the caption wins: "收费" would pick "收费项目".
        if (m_class->itemText(i).startsWith(caption, Qt::CaseInsensitive)) {
            m_class->setCurrentIndex(i);
            break;
        }
    }
    CColumnLimits::Apply(busSend, QStringLiteral("term"), {std::pair{m_spell, "spell"}});
    CTextLimit::Apply(busSend, QStringLiteral("term"), {{m_name, "name"}});
    connect(m_name, &QTextEdit::textChanged, this, &CDlg_Class_New::OnNameChanged);
    if (m_term) {
        m_class->setEnabled(false);   // a term keeps its class
        // This fires OnNameChanged, which derives fresh initials. The stored ones must therefore
        // be set after it, or initials entered by hand would be lost on opening.
        m_name->setPlainText(m_term->name);
        m_spell->setText(m_term->spell);
    }
}

void CDlg_Class_New::OnNameChanged()
{
    // Every change of the name replaces the initials, so a correction by hand lasts only until the
    // name changes again. "口腔外科" gives "kqwk".
    m_spell->setText(COlbrecht::SearchKey(m_name->toPlainText(), m_spell->maxLength()));
}

void CDlg_Class_New::accept()
{
    const CSavePass pass(this);
    if (!pass)
        return;
    // A new term without a class would land in no list at all.
    if (!m_term && m_class->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("请选择词语类别！"), windowTitle());
        return;
    }
    // The captions name a value the server refused as too long.
    CTermRecord captions;
    CSaveWait wait(this, m_busSend, &captions);
    const TermWrites::SaveResult saved = SaveTerm(wait);
    if (saved != TermWrites::SaveResult::Saved) {
        // The dialog stays open with its input, and m_term is unchanged, so pressing save again
        // repeats the same kind of write.
        ShowMessageBox(saved == TermWrites::SaveResult::ChangedElsewhere ? QString::fromUtf8(SystemText::kChangedElsewhere)
                                                                         : wait.FailureText(),
                       windowTitle());
        return;
    }
    QDialog::accept();
}

TermWrites::SaveResult CDlg_Class_New::SaveTerm(CSaveWait &wait)
{
    // Nothing in the cache changes until the table has accepted the row; on failure the new item
    // is simply freed on return.
    TermWrites::TermRow row;
    std::unique_ptr<TERM_ITEM> added;
    if (m_term) {
        row.id = m_term->id;
        row.loadedName = m_term->name;
        row.loadedSpell = m_term->spell;
    } else {
        added = std::make_unique<TERM_ITEM>();
        added->classId = m_class->currentData().toInt();
        BusSend<PM_DB_NEW_ID>(m_busSend, 0, &added->id);
        // The new term goes last in its class: with codes 1 to 11 in use it gets 12.
        added->code = m_module.NextTermCode(added->classId);
        row.id = added->id;
        row.classId = added->classId;
        row.code = added->code;
    }
    row.name = m_name->toPlainText();
    row.spell = m_spell->text();
    const bool isNew = !m_term;
    // The dialog stays painted while the save waits for the server.
    using TermWrites::SaveResult;
    const SaveResult saved = wait.RunFor<SaveResult>([&] { return TermWrites::Save(m_busSend, isNew, &row); },
                                                     {SaveResult::Failed, SaveResult::NoConnection});
    if (saved != TermWrites::SaveResult::Saved)
        return saved;
    // Append takes ownership and returns the address at which the cache keeps the item.
    TERM_ITEM *term = m_term ? m_term : m_module.GetTermCache().Append(std::move(added));
    // Save has replaced the row's texts with the stored ones, so a typed "Dr's 科" is cached as
    // "Dr`s 科".
    term->name = row.name;
    term->spell = row.spell;
    m_term = term;
    return saved;
}
