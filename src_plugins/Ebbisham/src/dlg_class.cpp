// The list shows each term's name with the cache entry as its value; the
// search records are built once at opening.
#include "dlg_class.h"

#include "ashgrove.h"
#include "dlg_class_new.h"
#include "messagebox.h"
#include "pindlow.h"
#include "savewait.h"
#include "termmodule.h"
#include "termwrites.h"
#include "trace.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Given to the search box at creation and compared in OnSearchPicked; both must use the same value
// or picks are ignored.
constexpr int kSearchId = 2000;

} // namespace

// Both controls are created and connected before FillList runs, since it writes to the list and
// the search box alike.
CDlg_Class::CDlg_Class(CTermModule &module, PFN_BUS_SEND busSend, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_busSend(busSend)
{
    setWindowTitle(QStringLiteral("词语维护"));
    resize(520, 620);
    m_list = new CAshgrove(this);
    m_list->SubclassDlgItem(1059, this);
    m_search = new CPindlow(this);
    // A failure here is only traced; the dialog still opens.
    if (!m_search->Create(QRect(60, 7, 190, 23), this, kSearchId))
        Trace("FAILE to Create Pindlow!\n");
    // Field 2 of the records from AddSearchRecord is the term's name, and OnSearchPicked looks
    // terms up by name. Changing the field order there means changing these settings too.
    m_search->SetNumOfReturn(2);
    m_search->SetListHeightWidth(300, 280);
    m_search->SetWidthString(QStringLiteral("80|180"));
    m_search->SetSearchOrder(QStringLiteral("3|2|1"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("查询"), this), 0, 0);
    layout->addWidget(m_search, 0, 1, 1, 4);
    layout->addWidget(m_list, 1, 0, 4, 5);
    auto button = [this](const char *text, void (CDlg_Class::*slot)()) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    layout->addWidget(button("上    移", &CDlg_Class::OnMoveUp), 2, 5);
    layout->addWidget(button("下    移", &CDlg_Class::OnMoveDown), 3, 5);
    layout->addWidget(button("新增", &CDlg_Class::OnAdd), 5, 1);
    layout->addWidget(button("修改", &CDlg_Class::OnEdit), 5, 2);
    layout->addWidget(button("删除", &CDlg_Class::OnDelete), 5, 3);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(exit, 5, 4);

    connect(m_search, &CPindlow::pindlowSelect, this, &CDlg_Class::OnSearchPicked);
    // A double click acts like the edit button. On a category line OnEdit returns at once, because
    // SelectedTerm fails.
    connect(m_list, &CAshgrove::notify, this, [this](int, int code) {
        if (code == CAshgrove::DblClkCode)
            OnEdit();
    });
    FillList();
}

// Categories are added first, so a class without terms still has its line.
void CDlg_Class::FillList()
{
    CTermCache &cache = m_module.GetTermCache();
    for (const TERM_CLASS_ENTRY &entry : cache.Classes())
        m_list->AddCategory(entry.caption);
    for (TERM_ITEM *term : cache.Items()) {
        const QString caption = m_module.GetTermClassName(term->classId);
        const int index = m_list->AddCategoryItem(caption, term->name, -1, 2);
        // The row carries the cache entry's raw pointer, which TermAt casts back. An entry must
        // therefore stay in the cache for as long as its row exists.
        m_list->SetCategoryItemData(caption, index, reinterpret_cast<intptr_t>(term));
        AddSearchRecord(term);
    }
}

void CDlg_Class::AddSearchRecord(const TERM_ITEM *term)
{
    // Filling all three places in one arg call keeps a percent sign in a name from being taken for
    // a placeholder.
    m_search->AddString(QStringLiteral("%1|%2|%3").arg(m_module.GetTermClassName(term->classId), term->name, term->spell));
}

// Returns false with no selection or on a category line, and leaves both outputs untouched.
// Callers may use caption and index only after true.
bool CDlg_Class::SelectedTerm(QString &caption, int &index) const
{
    const int line = m_list->GetCurSel();
    if (line < 0 || m_list->IsCategory(line))
        return false;
    caption = m_list->GetCategoryName(line, true);
    index = m_list->GetCategoryItemIndex(line);
    return true;
}

// Nothing is checked here, so the pair has to come from SelectedTerm or from a neighbouring index
// known to exist.
TERM_ITEM *CDlg_Class::TermAt(const QString &caption, int index) const
{
    return reinterpret_cast<TERM_ITEM *>(m_list->GetCategoryItemData(caption, index));
}


void CDlg_Class::OnSearchPicked(int controlId, const QString &name)
{
    if (controlId != kSearchId)
        return;
    // The pick brings only a name, so the categories are searched in list order and the first one
    // holding it wins. Without a match the selection stays.
    for (int c = 0; c < m_list->GetCategoryCount(); ++c) {
        const QString caption = m_list->GetCategoryName(c, false);
        const int index = m_list->FindCategoryItem(caption, -1, name);
        if (index >= 0) {
            m_list->SetCurSel(caption, index);
            return;
        }
    }
}

void CDlg_Class::OnAdd()
{
    const int line = m_list->GetCurSel();
    // A category line is enough here, unlike for editing, so a term can be added to an empty
    // class. With nothing selected the dialog gets an empty caption.
    const QString selected = line >= 0 ? m_list->GetCategoryName(line, true) : QString();
    CDlg_Class_New dialog(m_module, m_busSend, nullptr, selected, this);
    if (dialog.exec() != QDialog::Accepted || !dialog.Term())
        return;
    TERM_ITEM *term = dialog.Term();
    // The category follows the new term's own class, which need not be the one selected before the
    // dialog.
    const QString caption = m_module.GetTermClassName(term->classId);
    const int index = m_list->AddCategoryItem(caption, term->name, -1, 2);
    m_list->SetCategoryItemData(caption, index, reinterpret_cast<intptr_t>(term));
    m_list->SetCurSel(caption, index);
    AddSearchRecord(term);
}

void CDlg_Class::OnEdit()
{
    QString caption;
    int index = 0;
    if (!SelectedTerm(caption, index))
        return;
    TERM_ITEM *term = TermAt(caption, index);
    CDlg_Class_New dialog(m_module, m_busSend, term, caption, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The row is replaced at the same index to show the new name. The new row starts without the
    // pointer, so it must be set again before TermAt is used on it.
    m_list->DeleteCategoryItem(caption, index);
    m_list->AddCategoryItem(caption, term->name, index, 2);
    m_list->SetCategoryItemData(caption, index, reinterpret_cast<intptr_t>(term));
    m_list->SetCurSel(caption, index);
}

void CDlg_Class::OnDelete()
{
    QString caption;
    int index = 0;
    if (!SelectedTerm(caption, index))
        return;
    if (ShowMessageBox(QStringLiteral("确定要删除吗?"), QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::Question) != QMessageBox::Yes)
        return;
    TERM_ITEM *term = TermAt(caption, index);
    // The id is copied because the write runs off the interface thread and should not read the
    // cache entry there.
    const QString id = term->id;
    if (!StoreChange([&] { return TermWrites::Delete(m_busSend, id); }))
        return;
    // Row and cache change only after the database write succeeded. The row goes first, so no line
    // is left pointing at a removed entry.
    m_list->DeleteCategoryItem(caption, index);
    m_module.GetTermCache().Remove(term);
}

void CDlg_Class::OnMoveUp()
{
    QString caption;
    int index = 0;
    if (SelectedTerm(caption, index) && index > 0)
        MoveTerm(caption, index, index - 1);
}

void CDlg_Class::OnMoveDown()
{
    QString caption;
    int index = 0;
    // The last term stays put: with three terms, index 1 moves to 2 but index 2 does not move.
    // Terms never cross into another category.
    if (SelectedTerm(caption, index) && index < m_list->GetCategoryItemCount(caption) - 1)
        MoveTerm(caption, index, index + 1);
}

// Expects neighbouring positions. The order is kept in the terms' codes, so a move exchanges the
// two codes in the database, then in the cache, and last moves the row.
void CDlg_Class::MoveTerm(const QString &caption, int from, int to)
{
    const QString name = m_list->GetCategoryItemName(caption, from);
    TERM_ITEM *a = TermAt(caption, from);
    TERM_ITEM *b = TermAt(caption, to);
    // Ids and codes are copied first, so the write off the interface thread works on these values
    // and not on the cache entries.
    const QString idA = a->id, idB = b->id;
    const int codeA = a->code, codeB = b->code;
    if (!StoreChange([&] { return TermWrites::SwapCodes(m_busSend, idA, codeA, idB, codeB); }))
        return;
    m_module.GetTermCache().SwapCodes(a, b);
    // Deleting first makes the target index right in both directions. Moving 1 to 2, the neighbour
    // slides up to 1 and the term goes in at 2; moving 2 to 1, the insertion pushes the neighbour
    // down to 2.
    m_list->DeleteCategoryItem(caption, from);
    m_list->AddCategoryItem(caption, name, to, 2);
    m_list->SetCategoryItemData(caption, to, reinterpret_cast<intptr_t>(a));
    m_list->SetCurSel(caption, to);
}

// The write waits for the database off the interface thread; a failure is told by its cause.
bool CDlg_Class::StoreChange(const std::function<bool()> &write)
{
    // Callers pass lambdas that capture their locals by reference, so the write must be over when
    // Run returns.
    CSaveWait wait(this, m_busSend);
    if (wait.Run(write))
        return true;
    // The false result makes the callers return before touching the list or the cache, so both
    // still show the state before the attempt.
    ShowMessageBox(wait.FailureText(), windowTitle());
    return false;
}
