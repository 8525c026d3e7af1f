/*
 * Maintains the phrases and templates that belong to the node chosen in the tree. A change of node
 * runs Fill, which lists the matching cache rows under their categories through ShowPhrase and
 * ShowTemplate. Each list item carries a pointer to its cached row, and the item's category tells
 * whether that is a template or a phrase. The commands cast the pointer back accordingly, let a
 * form or a cache helper do the storing, and touch the list only after that succeeded.
 */
#include "cdlg_class.h"

#include "cdlg_class_new.h"
#include "cdlg_template.h"
#include "cphrasetree.h"
#include "cachedrows.h"
#include "treatmentbus.h"
#include "treatmentcache.h"

#include "ashgrove.h"
#include "messagebox.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Serves as the heading and also as the test for the row type behind an item, so the two uses must
// share this one text.
const QString kClassTemplates = QStringLiteral("病历模板");

struct KindCategory {
    int kind;
    const char *caption;
};
// The order here is the order of the headings in the list. A phrase whose kind is missing from
// this table isn't listed at all.
const KindCategory kCategories[] = {{4, "主诉"}, {3, "病史"}, {7, "既往史"}, {5, "检查"},
                                    {14, "诊断"}, {6, "治疗"}, {15, "医嘱"}};

} // namespace

// Returns an empty text for an unknown kind, which ShowPhrase takes as a reason to skip the row.
QString CDlg_Class::KindCaption(int kind)
{
    for (const KindCategory &category : kCategories)
        if (category.kind == kind)
            return QString::fromUtf8(category.caption);
    return QString();
}

CDlg_Class::CDlg_Class(CTreatmentCache &cache, QWidget *parent)
    : QDialog(parent)
    , m_cache(cache)
{
    setWindowTitle(QStringLiteral("病历短语维护"));
    m_tree = new CPhraseTree(cache, QStringLiteral("病历短语、模板"), this);
    m_list = new CAshgrove(this);
    m_context = new QLabel(this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_tree, 0, 0, 2, 1);
    grid->addWidget(m_context, 0, 1);
    grid->addWidget(m_list, 1, 1);
    auto *buttons = new QVBoxLayout;
    const auto addButton = [&](const char *caption, auto handler) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        // Buttons in a QDialog are auto-default otherwise, and Enter would press one of them.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button);
        return button;
    };
    addButton("新增", [this] { OnAdd(); });
    addButton("修改", [this] { OnChange(); });
    addButton("删除", [this] { OnDelete(); });
    addButton("上    移", [this] { Move(true); });
    addButton("下    移", [this] { Move(false); });
    buttons->addStretch();
    addButton("退出", [this] { reject(); });
    grid->addLayout(buttons, 1, 2);
    grid->setColumnStretch(1, 1);
    connect(m_tree, &CPhraseTree::contextChanged, this, [this] { Fill(); });
    connect(m_list, &CAshgrove::notify, this, [this](int, int code) {
        if (code == CAshgrove::DblClkCode)
            OnChange();
    });
    resize(720, 520);
}

void CDlg_Class::Fill()
{
    m_list->ResetContent();
    QTreeWidgetItem *node = m_tree->currentItem();
    // Without a current node the list stays empty, headings included.
    if (!node)
        return;
    // All headings are added, even those that will have no items, because OnAdd takes the kind of
    // the new entry from the line selected.
    for (const KindCategory &category : kCategories)
        m_list->AddCategory(QString::fromUtf8(category.caption));
    m_list->AddCategory(kClassTemplates);
    CTreatTermRecord *major = m_tree->MajorRow();
    CTreatTermRecord *minor = m_tree->MinorRow();
    if (node == m_tree->Root())
        m_context->setText(QStringLiteral("未分类短语、模板"));
    else if (!minor)
        m_context->setText(node->text(0));
    else
        m_context->setText(node->parent()->text(0) + QStringLiteral(" -> ") + node->text(0));
    // Phrases hang on the root or on a minor node, templates on the root or below a major one.
    // With a major node alone, only templates are listed. The whole cache is offered each time;
    // the Show methods filter by parent.
    if (node == m_tree->Root() || minor)
        for (CTreatTermRecord *term : m_cache.GetTreatTermCache(true))
            ShowPhrase(term);
    if (node == m_tree->Root() || major)
        for (CTemplateRecord *row : m_cache.GetTemplateCache(true))
            ShowTemplate(row);
}

// Lists the phrase if it belongs to the current node and returns whether it did. Callers pass an
// index to keep a position, or -1 to append.
bool CDlg_Class::ShowPhrase(CTreatTermRecord *row, int index)
{
    QTreeWidgetItem *node = m_tree->currentItem();
    const QString caption = KindCaption(row->GetClass());
    if (!node || caption.isEmpty() || row->GetClass() < 0)
        return false;
    CTreatTermRecord *nodeRow = CPhraseTree::Row(node);
    // Unclassified phrases have an empty parent and belong to the root. A node without a row gets
    // a line break instead of an empty id, so that those phrases don't appear under it as well.
    const QString nodeId = node == m_tree->Root() ? QString() : (nodeRow ? nodeRow->GetId() : QStringLiteral("\n"));
    if (row->GetParent() != nodeId)
        return false;
    const int at = m_list->AddCategoryItem(caption, row->GetName(), index);
    // The raw pointer ties the item to the cached row; OnChange, OnDelete and Move depend on it.
    m_list->SetCategoryItemData(caption, at, reinterpret_cast<intptr_t>(row));
    return true;
}

bool CDlg_Class::ShowTemplate(CTemplateRecord *row, int index)
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || row->GetParent() != m_tree->TemplateParent())
        return false;
    // Away from the root a major row is required, so other nodes never list templates.
    if (node != m_tree->Root() && !m_tree->MajorRow())
        return false;
    const int at = m_list->AddCategoryItem(kClassTemplates, row->GetName(), index);
    m_list->SetCategoryItemData(kClassTemplates, at, reinterpret_cast<intptr_t>(row));
    return true;
}

bool CDlg_Class::SelectedItem(QString &category, int &index) const
{
    const int line = m_list->GetCurSel();
    index = m_list->GetCategoryItemIndex(line);
    // A heading line has no item index, so selecting one gives false, as does no selection. The
    // output values are meant for use only after true.
    if (line < 0 || index < 0)
        return false;
    category = m_list->GetCategoryName(line, true);
    return true;
}

void CDlg_Class::OnAdd()
{
    const int line = m_list->GetCurSel();
    // A selected heading is enough here, unlike in SelectedItem. With no line the category is
    // empty and the phrase form opens.
    const QString category = line >= 0 ? m_list->GetCategoryName(line, true) : QString();
    if (category == kClassTemplates) {
        CDlg_Template form(m_cache, nullptr, m_tree->TemplateParent(), this);
        // A new item is appended, so it sits at count - 1: with four templates after the
        // insertion, index 3 is selected.
        if (form.exec() == QDialog::Accepted && ShowTemplate(form.savedRow()))
            m_list->SetCurSel(kClassTemplates, m_list->GetCategoryItemCount(kClassTemplates) - 1);
        return;
    }
    CDlg_Class_New form(m_cache, nullptr, m_tree->MajorCaption(), m_tree->MinorCaption(), category, this);
    // The form may have saved the phrase under another node; ShowPhrase then returns false and the
    // list stays as it is.
    if (form.exec() == QDialog::Accepted && ShowPhrase(form.savedRow())) {
        // Taken from the saved row, since the kind can differ from the category the form was
        // opened with.
        const QString caption = KindCaption(form.savedRow()->GetClass());
        m_list->SetCurSel(caption, m_list->GetCategoryItemCount(caption) - 1);
    }
}

void CDlg_Class::OnChange()
{
    QString category;
    int index = 0;
    if (!SelectedItem(category, index))
        return;
    const intptr_t value = m_list->GetCategoryItemData(category, index);
    if (category == kClassTemplates) {
        auto *row = reinterpret_cast<CTemplateRecord *>(value);
        CDlg_Template form(m_cache, row, m_tree->TemplateParent(), this);
        if (form.exec() != QDialog::Accepted)
            return;
        // Removed and shown again because the name or the parent may have changed. A template that
        // moved elsewhere simply stays out of the list.
        m_list->DeleteCategoryItem(category, index);
        if (ShowTemplate(row, index))
            m_list->SetCurSel(category, index);
        return;
    }
    auto *row = reinterpret_cast<CTreatTermRecord *>(value);
    CDlg_Class_New form(m_cache, row, m_tree->MajorCaption(), m_tree->MinorCaption(), category, this);
    if (form.exec() != QDialog::Accepted)
        return;
    m_list->DeleteCategoryItem(category, index);
    const QString caption = KindCaption(row->GetClass());
    // A phrase that kept its kind returns to its old place. One moved from 主诉 to 诊断 gets -1, is
    // appended there and selected at count - 1.
    const int at = caption == category ? index : -1;
    if (ShowPhrase(row, at))
        m_list->SetCurSel(caption, at >= 0 ? at : m_list->GetCategoryItemCount(caption) - 1);
}

// Asks first, then deletes the row through the cache, and takes the item off the list only if that
// worked. Returns false when nothing was selected, the question was declined or the deletion
// failed.
bool CDlg_Class::OnDelete()
{
    QString category;
    int index = 0;
    if (!SelectedItem(category, index) || !AskYesNo(QStringLiteral("确定要删除吗?"), QStringLiteral("提示")))
        return false;
    const intptr_t row = m_list->GetCategoryItemData(category, index);
    const bool deleted = category == kClassTemplates
        ? DeleteCachedRow(this, reinterpret_cast<CTemplateRecord *>(row), m_cache.GetTemplateCache(true), false)
        : DeleteCachedRow(this, reinterpret_cast<CTreatTermRecord *>(row), m_cache.GetTreatTermCache(true), false);
    if (!deleted)
        return false;
    m_list->DeleteCategoryItem(category, index);
    return true;
}

// Exchanges the selected item with its neighbour in the same category. Returns false at the ends
// of the category and when the codes couldn't be swapped, leaving the list untouched.
bool CDlg_Class::Move(bool up)
{
    QString category;
    int index = 0;
    if (!SelectedItem(category, index))
        return false;
    const int other = up ? index - 1 : index + 1;
    // Moving index 0 up gives -1, and moving the last one down gives the count; both stop here.
    if (other < 0 || other >= m_list->GetCategoryItemCount(category))
        return false;
    const intptr_t a = m_list->GetCategoryItemData(category, index);
    const intptr_t b = m_list->GetCategoryItemData(category, other);
    const bool swapped = category == kClassTemplates
        ? SwapCachedCodes(this, QStringLiteral("template"), m_cache.GetTemplateCache(true), reinterpret_cast<CTemplateRecord *>(a),
                    reinterpret_cast<CTemplateRecord *>(b))
        : SwapCachedCodes(this, QStringLiteral("treat_term"), m_cache.GetTreatTermCache(true),
                    reinterpret_cast<CTreatTermRecord *>(a), reinterpret_cast<CTreatTermRecord *>(b));
    if (!swapped)
        return false;
    // The name has to be read before the item is deleted.
    const QString name = m_list->GetCategoryItemName(category, index);
    m_list->DeleteCategoryItem(category, index);
    // Inserting at the neighbour's old index works both ways after the deletion. With A, B, C and
    // B moving down, A, C remain and index 2 gives A, C, B; moving up, index 0 gives B, A, C.
    m_list->AddCategoryItem(category, name, other);
    m_list->SetCategoryItemData(category, other, a);
    m_list->SetCurSel(category, other);
    return true;
}
