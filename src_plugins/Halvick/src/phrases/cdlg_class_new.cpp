/*
 * Makes or changes one phrase in a form whose class boxes are filled from the term cache. Major
 * and minor classes are rows of that same cache, told apart by their class numbers, and each box
 * item carries its row's pointer, so Save takes the parent's id from the row and not from a
 * caption. Choosing a major class refills the minor box. After a successful Save, m_row is the
 * stored row, which the caller gets through savedRow.
 */
#include "cdlg_class_new.h"

#include "cachedrows.h"
#include "savepass.h"
#include "treatmentbus.h"
#include "treatmentcache.h"

#include "columnlimits.h"
#include "messagebox.h"
#include "olbrecht.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

constexpr int kNewClassMajorClass = -1;
constexpr int kNewClassMinorClass = -2;
// Offered in both class boxes with a null row behind it; saving with it gives the phrase an empty
// parent.
const QString kNewClassUnclassified = QStringLiteral("未分类");

struct Kind {
    const char *caption;
    int kind;
};
const Kind kKinds[] = {{"主诉", 4}, {"病史", 3},  {"既往史", 7}, {"检查", 5},
                       {"辅助检查", 8}, {"诊断", 14}, {"治疗", 6},  {"医嘱", 15}};

QVariant RowValue(CTreatTermRecord *row)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(row));
}

// Null both for the unclassified entry and for a box with no selection, so callers must check
// currentIndex first to tell them apart.
CTreatTermRecord *RowOf(const QComboBox *box)
{
    return reinterpret_cast<CTreatTermRecord *>(box->currentData().value<quintptr>());
}

// Takes the first item that begins with the caption: "检查" selects that kind and not "辅助检查", which
// only contains it. An empty caption would match every item, so it clears the selection instead.
void SelectStartingWith(QComboBox *box, const QString &caption)
{
    for (int i = 0; i < box->count(); ++i) {
        if (!caption.isEmpty() && box->itemText(i).startsWith(caption)) {
            box->setCurrentIndex(i);
            return;
        }
    }
    box->setCurrentIndex(-1);
}

} // namespace

CDlg_Class_New::CDlg_Class_New(CTreatmentCache &cache, CTreatTermRecord *row, const QString &majorCaption,
                               const QString &minorCaption, const QString &kindCaption, QWidget *parent)
    : QDialog(parent)
    , m_cache(cache)
    , m_row(row)
{
    setWindowTitle(QStringLiteral("新增、修改病历短语"));
    m_major = new QComboBox(this);
    m_minor = new QComboBox(this);
    m_kind = new QComboBox(this);
    m_name = new QLineEdit(this);
    m_spell = new QLineEdit(this);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("疾病大类"), m_major);
    form->addRow(QStringLiteral("疾病小类"), m_minor);
    form->addRow(QStringLiteral("分类"), m_kind);
    form->addRow(QStringLiteral("短语"), m_name);
    form->addRow(QStringLiteral("拼音"), m_spell);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);

    for (CTreatTermRecord *term : m_cache.GetTreatTermCache(true))
        if (term->GetClass() == kNewClassMajorClass)
            m_major->addItem(term->GetName(), RowValue(term));
    m_major->addItem(kNewClassUnclassified, RowValue(nullptr));
    // The order matters: FillMinor reads the chosen major class and empties the minor box, so the
    // minor class can be selected only after it.
    SelectStartingWith(m_major, majorCaption);
    FillMinor();
    SelectStartingWith(m_minor, minorCaption);
    for (const Kind &kind : kKinds)
        m_kind->addItem(QString::fromUtf8(kind.caption), kind.kind);
    SelectStartingWith(m_kind, kindCaption);
    // The texts are set before textChanged is connected, so opening a phrase keeps its stored
    // initials and does not derive them anew.
    if (m_row) {
        m_name->setText(m_row->GetName());
        m_spell->setText(m_row->GetSpell());
    }
    connect(m_major, &QComboBox::currentIndexChanged, this, [this] { FillMinor(); });
    CColumnLimits::Apply(TreatmentBus(), QStringLiteral("treat_term"), {std::pair{m_name, "name"}, std::pair{m_spell, "spell"}});
    // From here on each change of the name overwrites the initials, including any typed by hand.
    // The column limits are applied first because the key is made to the length of the spell
    // field.
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_spell->setText(COlbrecht::SearchKey(text, m_spell->maxLength())); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// A major class without minor ones leaves the box empty, and Save then refuses. Otherwise Qt
// selects the first item added to an empty box, so changing the major class also picks its first
// minor class.
void CDlg_Class_New::FillMinor()
{
    m_minor->clear();
    if (m_major->currentIndex() < 0)
        return;
    CTreatTermRecord *major = RowOf(m_major);
    if (!major) {
        m_minor->addItem(kNewClassUnclassified, RowValue(nullptr));
        return;
    }
    for (CTreatTermRecord *term : m_cache.GetTreatTermCache(true))
        if (term->GetClass() == kNewClassMinorClass && term->GetParent() == major->GetId())
            m_minor->addItem(term->GetName(), RowValue(term));
}

// The statement runs on a copy: the cached row changes only once stored.
bool CDlg_Class_New::Save()
{
    const CSavePass pass(this);
    if (!pass)
        return false;
    auto copy = std::make_unique<CTreatTermRecord>();
    // A changed phrase starts from all its stored values, so those not on the form, such as its
    // column, are kept.
    const bool isNew = m_row == nullptr;
    if (isNew)
        copy->SetId(NewRowId());
    else
        *copy->GetValueMap() = *m_row->GetValueMap();
    if (m_kind->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("请选择分类！"), QString());
        return false;
    }
    copy->SetClass(m_kind->currentData().toInt());
    if (m_major->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("请选择疾病大类！"), QString());
        return false;
    }
    if (m_minor->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("请选择疾病小类！"), QString());
        return false;
    }
    // A null row here means the unclassified entry, since a missing selection was turned away
    // above. Only the minor class is stored; the major one follows from it.
    CTreatTermRecord *minor = RowOf(m_minor);
    copy->SetParent(minor ? minor->GetId() : QString());
    copy->SetName(m_name->text());
    copy->SetSpell(m_spell->text());
    if (isNew)
        copy->SetCol(-1);   // the table's default, held so the cache shows it
    if (!StoreCachedRow(this, copy, m_row, m_cache.GetTreatTermCache(true),
                        [&] { return m_cache.NextTreatTermCode(copy->GetClass()); }))
        return false;
    accept();
    return true;
}
