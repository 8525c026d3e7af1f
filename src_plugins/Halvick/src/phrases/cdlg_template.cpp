/*
 * Builds the form for one record template, fills it from a cached row or from a card's texts, and
 * saves it. Both constructors call Build first, which creates the edits, lists the major classes
 * and sets the length limits; the texts go in afterwards. Save checks the class and the name,
 * gathers the form into a separate CTemplateRecord and hands that to StoreCachedRow together with
 * m_row. A null m_row means a new template and decides whether the copy gets a fresh id or the old
 * row's values. kColumns ties section i to its column when a row is loaded, limited or saved.
 */
#include "cdlg_template.h"

#include "cachedrows.h"
#include "savepass.h"
#include "templaterecord.h"
#include "treatmentbus.h"
#include "treatmentcache.h"

#include "columnlimits.h"
#include "messagebox.h"
#include "olbrecht.h"
#include "textlimit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace {

constexpr int kTemplateMajorClass = -1;

// The template's columns in the order of the card's sections.
const char *const kColumns[_DATA_ROW::kTexts] = {"p1", "XBS", "JWS", "p2", "FZJC", "p3", "p4", "p5", "custom", "docnote"};
const char *const kCaptions[_DATA_ROW::kTexts] = {"主诉", "现病史", "既往史", "检查", "辅助检查",
                                                  "诊断", "治疗", "医嘱", "自定义", "医生备注"};

} // namespace

CDlg_Template::CDlg_Template(CTreatmentCache &cache, CTemplateRecord *row, const QString &parentId, QWidget *parent)
    : QDialog(parent)
    , m_cache(cache)
    , m_row(row)
{
    // Must come before the texts are set: the edits are null pointers until Build has created
    // them.
    Build(parentId);
    if (m_row) {
        m_name->setText(m_row->GetName());
        m_spell->setText(m_row->GetSpell());
        for (int i = 0; i < _DATA_ROW::kTexts; ++i)
            m_sections[i]->setPlainText(m_row->GetValue(QString::fromLatin1(kColumns[i])));
    }
}

CDlg_Template::CDlg_Template(CTreatmentCache &cache, const _DATA_ROW &record, QWidget *parent)
    : QDialog(parent)
    , m_cache(cache)
    , m_row(nullptr)
{
    // The empty parent id leaves the class box without a selection, so the user has to pick a
    // class before Save goes through.
    Build(QString());
    for (int i = 0; i < _DATA_ROW::kTexts; ++i)
        m_sections[i]->setPlainText(record.text[i]);
}

void CDlg_Template::Build(const QString &parentId)
{
    setWindowTitle(QStringLiteral("病历模板维护"));
    m_name = new QLineEdit(this);
    m_spell = new QLineEdit(this);
    m_class = new QComboBox(this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("模板名称"), this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("快捷码"), this), 0, 2);
    grid->addWidget(m_spell, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("疾病大类"), this), 1, 0);
    grid->addWidget(m_class, 1, 1);
    // Rows 0 and 1 hold the name, the code and the class, so section i sits on row 2 + i; section
    // 5, for example, is on row 7.
    for (int i = 0; i < _DATA_ROW::kTexts; ++i) {
        m_sections[i] = new QPlainTextEdit(this);
        m_sections[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        grid->addWidget(new QLabel(QString::fromUtf8(kCaptions[i]), this), 2 + i, 0, Qt::AlignTop);
        grid->addWidget(m_sections[i], 2 + i, 1, 1, 3);
    }
    // The diagnosis and the treatment take what the form grows by.
    grid->setRowStretch(2 + 5, 1);
    grid->setRowStretch(2 + 6, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = buttons->addButton(QStringLiteral("保 存"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("取 消"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 2 + _DATA_ROW::kTexts, 0, 1, 4);

    // Each entry carries the pointer to its cached term, which Save casts back to get the parent
    // id.
    for (CTreatTermRecord *term : m_cache.GetTreatTermCache(true)) {
        if (term->GetClass() != kTemplateMajorClass)
            continue;
        m_class->addItem(term->GetName(), QVariant::fromValue(static_cast<void *>(term)));
        if (!parentId.isEmpty() && term->GetId() == parentId)
            m_class->setCurrentIndex(m_class->count() - 1);
    }
    // A combo box selects the first item added to it by itself, so with no parent id the selection
    // has to be cleared here.
    if (parentId.isEmpty() || m_class->currentIndex() < 0)
        m_class->setCurrentIndex(-1);
    CColumnLimits::Apply(TreatmentBus(), QStringLiteral("template"), {std::pair{m_name, "name"}, std::pair{m_spell, "spell"}});
    for (int i = 0; i < _DATA_ROW::kTexts; ++i)
        CTextLimit::Set(m_sections[i], CColumnLimits::MaxLengthOnBus(TreatmentBus(), QStringLiteral("template"),
                                                                    QString::fromLatin1(kColumns[i])));
    // textEdited reports typing but not setText, so loading a row keeps its stored code. Once the
    // user types in the name, the code is derived again and replaces one entered by hand.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_spell->setText(COlbrecht::SearchKey(text, m_spell->maxLength())); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(560, 720);
}

// The statement runs on a copy: the cached row, which every list shows,
// changes only once the database has the texts.
bool CDlg_Template::Save()
{
    const CSavePass pass(this);
    if (!pass)
        return false;
    auto *major = static_cast<CTreatTermRecord *>(m_class->currentData().value<void *>());
    if (m_class->currentIndex() < 0 || !major) {
        ShowMessageBox(QStringLiteral("请选择疾病大类！"), QString());
        return false;
    }
    if (m_name->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入病历模板名称"), QString());
        return false;
    }
    auto copy = std::make_unique<CTemplateRecord>();
    const bool isNew = m_row == nullptr;
    // A changed template starts from the old row's whole value map, so columns that have no field
    // on this form keep their values.
    if (isNew)
        copy->SetId(NewRowId());
    else
        *copy->GetValueMap() = *m_row->GetValueMap();
    copy->SetParent(major->GetId());
    copy->SetName(m_name->text());
    copy->SetSpell(m_spell->text());
    for (int i = 0; i < _DATA_ROW::kTexts; ++i)
        copy->SetValue(QString::fromLatin1(kColumns[i]), m_sections[i]->toPlainText());
    if (!StoreCachedRow(this, copy, m_row, m_cache.GetTemplateCache(true), [this] { return m_cache.NextTemplateCode(); }))
        return false;
    accept();
    return true;
}
