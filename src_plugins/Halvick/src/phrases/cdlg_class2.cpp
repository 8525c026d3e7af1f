/*
 * Edits phrases in place in four single-column grids and lists templates in a fifth, with the tab
 * choosing the kind and the tree choosing the category. A change of either runs Fill, which
 * rebuilds rows from the cache. Each listed row carries its record's pointer as item data in
 * column 0, and EndEdit, Move and the template methods go from row to record through it. EndEdit
 * files phrases under m_shownMinor and m_shownKind, the selection at the last refill, which can
 * differ from the tree and tab while a switch is under way.
 */
#include "cdlg_class2.h"

#include "cachedrows.h"
#include "cdlg_template.h"
#include "cphrasetree.h"
#include "treatmentbus.h"
#include "treatmentcache.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "messagebox.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

#include <utility>

namespace {

// The kind travels as the tab's data and headers[g] titles phrase grid g. The template entry
// leaves its headers null, so they may be read for phrase kinds only.
struct KindTab {
    const char *caption;
    int kind;
    const char *headers[CDlg_Class2::kPhraseGrids];
};
// The order here is the order of the tabs, and the first entry is open at the start. Kinds must
// stay unique, since TabOfKind stops at the first match.
const KindTab kTabs[] = {
    {"主诉", 4, {"部位", "性质", "时间", "其它"}},
    {"现病史", 3, {"1", "2", "3", "4"}},
    {"既往史", 7, {"1", "2", "3", "4"}},
    {"检查", 5, {"部位", "症状", "诊法", "程度"}},
    {"诊断", 14, {"1", "2", "3", "4"}},
    {"治疗", 6, {"备牙", "药物", "充填", "其它"}},
    {"医嘱", 15, {"1", "2", "3", "4"}},
    {"辅助检查", 8, {"1", "2", "3", "4"}},
    {"模板", CDlg_Class2::kTemplateKind, {}},
};

// These titles, TemplateCells and kClass2TemplateColumns describe the same columns and have to be
// changed together.
const char *const kTemplateHeaders[] = {"模板名称", "主诉", "病史", "既往史", "检查", "辅助检查",
                                        "诊断", "治疗", "医嘱", "自定义", "医生备注"};
constexpr int kClass2TemplateColumns = 11;
// The template grid sits last in m_grids, at index 4, so loops that stop before kPhraseGrids leave
// it out.
constexpr int kTemplateGrid = CDlg_Class2::kPhraseGrids;
constexpr unsigned kClass2HeaderFormat = 37;   // centred, vertically too, one line
constexpr int kCellHeight = 18;


// Gives the cells in the order of kTemplateHeaders. ShowTemplate indexes the list up to the column
// count, so a value missing here would be read past the end.
QStringList TemplateCells(CTemplateRecord *row)
{
    return {row->GetName(), row->GetP1(), row->GetXBS(), row->GetJWS(), row->GetP2(), row->GetFZJC(),
            row->GetP3(),   row->GetP4(), row->GetP5(),  row->GetCustom(), row->GetDocnote()};
}

// Null for a kind not in the table. OnTabChanged uses the result unchecked for phrase kinds, which
// works because the tab data it looks up was filled from this same table.
const KindTab *TabOfKind(int kind)
{
    for (const KindTab &tab : kTabs)
        if (tab.kind == kind)
            return &tab;
    return nullptr;
}

} // namespace

// Grids and buttons are built before the tabs are filled and the signals connected, because
// OnTabChanged and Fill touch all of them.
CDlg_Class2::CDlg_Class2(CTreatmentCache &cache, QWidget *parent)
    : QDialog(parent)
    , m_cache(cache)
{
    setWindowTitle(QStringLiteral("病历短语维护"));
    m_tree = new CPhraseTree(cache, QStringLiteral("病历短语分类"), this);
    m_tree->setMaximumWidth(260);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("2033"));
    m_context = new QLabel(this);
    m_context->setObjectName(QStringLiteral("2025"));
    auto *gridRow = new QHBoxLayout;
    gridRow->setSpacing(5);
    for (int g = 0; g <= kTemplateGrid; ++g) {
        m_managers[g] = std::make_unique<CGridMgr>();
        CGridCtrl *grid = m_grids[g] = new CGridCtrl;
        // The ids run from 7006 for phrase grid 0 to 7010 for the template grid.
        grid->Create(QRect(), this, 7006 + g);
        grid->setObjectName(QString::number(7006 + g));
        m_managers[g]->SetGridCtrl(grid);
        grid->SetGridMgr(m_managers[g].get());
        grid->SetBkColor(Qt::white);
        grid->SetEditable(g != kTemplateGrid);
        grid->SetColumnCount(g == kTemplateGrid ? kClass2TemplateColumns : 1);
        grid->SetFixedRowCount(1);
        // Only the header row exists at first. Data rows therefore start at 1, which is why the
        // methods below refuse any row under 1.
        grid->SetRowCount(1);
        grid->SetDefCellHeight(kCellHeight);
        for (int col = 0; col < grid->GetColumnCount(); ++col)
            grid->SetItemFormat(0, col, kClass2HeaderFormat);
        gridRow->addWidget(grid, g == kTemplateGrid ? 4 : 1);
        // g and grid are captured by value, so each grid reports under its own index. The end of
        // an edit counts only in the phrase grids, a double click only in the template grid.
        connect(grid, &CGridCtrl::notify, this, [this, g, grid](const NM_GRIDVIEW &nm) {
            if (nm.code == NM_CLICK)
                ClearOtherFocus(grid);
            else if (nm.code == NM_DBLCLK && g == kTemplateGrid)
                ChangeTemplate(nm.iRow);
            else if (nm.code == GVN_ENDLABELEDIT && g != kTemplateGrid)
                EndEdit(g, nm.iRow);
        });
    }
    for (int col = 0; col < kClass2TemplateColumns; ++col)
        m_grids[kTemplateGrid]->SetItemText(0, col, QString::fromUtf8(kTemplateHeaders[col]));
    m_grids[kTemplateGrid]->SetListMode(true);

    auto *buttons = new QHBoxLayout;
    const auto addButton = [&](int id, const char *caption, auto handler) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QString::number(id));
        // A push button in a dialog is auto-default unless told otherwise, and Enter could then
        // click it.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button);
        return button;
    };
    addButton(1092, "上移当前行", [this] { Move(true); });
    addButton(1093, "下移当前行", [this] { Move(false); });
    m_newTemplate = addButton(1182, "新增模板", [this] { NewTemplate(); });
    m_deleteTemplate = addButton(1183, "删除模板", [this] { DeleteTemplate(); });
    buttons->addStretch();
    addButton(2, "退出", [this] { reject(); });

    auto *right = new QVBoxLayout;
    right->addWidget(m_tabs);
    right->addWidget(m_context);
    right->addLayout(gridRow, 1);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(right, 1);

    m_tabs->setFont(QGuiApplication::font());
    // The tabs are added before currentChanged is connected, so filling them does not run
    // OnTabChanged; the call at the end of the constructor does the first fill.
    for (const KindTab &tab : kTabs)
        m_tabs->setTabData(m_tabs->addTab(QString::fromUtf8(tab.caption)), tab.kind);
    m_tabs->setCurrentIndex(0);
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { OnTabChanged(); });
    connect(m_tree, &CPhraseTree::contextChanged, this, [this] { Fill(); });
    // The full width of the screen at the dialog's own height.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().width(), 600);
    OnTabChanged();
}

// Defined here because the header only declares CGridMgr, and unique_ptr needs the complete type
// to delete it.
CDlg_Class2::~CDlg_Class2() = default;

void CDlg_Class2::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The single column follows the width of its grid less 2, but never under 20: 200 gives 198,
    // 10 gives 20. The template grid keeps its own column widths.
    for (int g = 0; g < kPhraseGrids; ++g)
        m_grids[g]->SetColumnWidth(0, qMax(m_grids[g]->contentsRect().width() - 2, 20));
}

void CDlg_Class2::OnTabChanged()
{
    // Set before anything else, since Fill decides by m_kind what to list.
    m_kind = m_tabs->tabData(m_tabs->currentIndex()).toInt();
    const KindTab *tab = TabOfKind(m_kind);
    const bool templates = m_kind == kTemplateKind;
    for (int g = 0; g < kPhraseGrids; ++g) {
        if (!templates)
            m_grids[g]->SetItemText(0, 0, QString::fromUtf8(tab->headers[g]));
        // Either the four phrase grids or the template grid is visible. Move relies on this to
        // pass over the grids of the other mode.
        m_grids[g]->setVisible(!templates);
    }
    m_grids[kTemplateGrid]->setVisible(templates);
    m_newTemplate->setVisible(templates);
    m_deleteTemplate->setVisible(templates);
    Fill();
}

void CDlg_Class2::Fill()
{
    // Phrases hang on a minor class and templates on a major one, so the label asks for a
    // different selection in each mode. With a minor class selected, a phrase tab shows both
    // captions joined by an arrow.
    const bool templates = m_kind == kTemplateKind;
    CTreatTermRecord *minor = m_tree->MinorRow();
    CTreatTermRecord *major = m_tree->MajorRow();
    if (templates)
        m_context->setText(major && !minor ? m_tree->MajorCaption() : QStringLiteral("请选择具体的病历短语分类！"));
    else
        m_context->setText(minor ? m_tree->MajorCaption() + QStringLiteral(" -> ") + m_tree->MinorCaption()
                                 : QStringLiteral("请选择具体的病历短语小类！"));
    if (templates)
        FillTemplates();
    else
        FillPhrases();
}

QString CDlg_Class2::TemplateParent() const
{
    return m_tree->TemplateParent();
}

// Lists the templates whose parent equals the selected category's id, in the order of the cache.
// Without a major class the grid stays empty.
void CDlg_Class2::FillTemplates()
{
    CGridCtrl *grid = m_grids[kTemplateGrid];
    grid->DeleteNonFixedRows();
    if (m_tree->MajorRow()) {
        const QString parent = TemplateParent();
        for (CTemplateRecord *row : m_cache.GetTemplateCache(true))
            if (row->GetParent() == parent)
                ShowTemplate(grid->InsertRow(QString()), row);
    }
    grid->Refresh();
}

// Overwrites every cell of an existing row, so it serves a freshly inserted row and a changed one
// alike.
void CDlg_Class2::ShowTemplate(int row, CTemplateRecord *record)
{
    CGridCtrl *grid = m_grids[kTemplateGrid];
    const QStringList cells = TemplateCells(record);
    for (int col = 0; col < kClass2TemplateColumns; ++col)
        grid->SetItemText(row, col, cells[col]);
    grid->SetItemData(row, 0, reinterpret_cast<intptr_t>(record));
}

// Ending an open edit leads to EndEdit, which reads m_shownMinor and m_shownKind, so both must
// keep their old values until all grids have ended editing. A phrase typed under kind 4 is then
// still stored as kind 4 when the user has just clicked the tab of kind 3.
void CDlg_Class2::FillPhrases()
{
    CTreatTermRecord *minor = m_tree->MinorRow();
    const int height = QFontMetrics(font()).height();
    // An edit still open or not yet told is stored before the refill.
    for (CGridCtrl *grid : m_grids)
        grid->EndEditing();
    for (int g = 0; g < kPhraseGrids; ++g) {
        m_grids[g]->DeleteNonFixedRows();
        // Without a minor class there is nothing to type into.
        m_grids[g]->SetEditable(minor != nullptr);
    }
    // What the grids show now, which their edits belong to.
    m_shownMinor = minor;
    m_shownKind = m_kind;
    if (minor) {
        for (CTreatTermRecord *term : m_cache.GetTreatTermCache(true)) {
            const int col = term->GetCol();
            // The column picks the grid, so a phrase outside 0 to 3 is not listed, such as one
            // with the -1 that CDlg_Class_New gives new phrases.
            if (term->GetParent() != minor->GetId() || term->GetClass() != m_kind || col < 0 || col >= kPhraseGrids)
                continue;
            const int row = m_grids[col]->InsertRow(term->GetName());
            m_grids[col]->SetItemData(row, 0, reinterpret_cast<intptr_t>(term));
            m_grids[col]->SetRowHeight(row, height);
        }
        // Added after the phrases, so that each grid ends with an empty row to type a new one
        // into.
        for (int g = 0; g < kPhraseGrids; ++g)
            AddTrailingRow(g);
    }
    for (int g = 0; g < kPhraseGrids; ++g)
        m_grids[g]->Refresh();
}

void CDlg_Class2::AddTrailingRow(int g)
{
    const int row = m_grids[g]->InsertRow(QString());
    // Zero marks a row without a record: Phrase returns null for it, EndEdit takes text typed
    // there as a new phrase, and Move refuses it.
    m_grids[g]->SetItemData(row, 0, 0);
}

CTreatTermRecord *CDlg_Class2::Phrase(int g, int row) const
{
    return reinterpret_cast<CTreatTermRecord *>(m_grids[g]->GetItemData(row, 0));
}

// The record and the text decide together. Text without a record adds a phrase, different text
// changes it, and cleared text deletes it; unchanged text or a trailing row left empty does
// nothing.
bool CDlg_Class2::EndEdit(int g, int row)
{
    CGridCtrl *grid = m_grids[g];
    CTreatTermRecord *minor = m_shownMinor;
    const int kind = m_shownKind;
    if (row < 1 || row >= grid->GetRowCount() || !minor)
        return false;
    CTreatTermRecord *term = Phrase(g, row);
    const QString text = grid->GetItemText(row, 0);
    if (!term && text.isEmpty())
        return false;
    // What the grid shows when nothing was stored: the phrase as it is.
    const auto restore = [&] {
        // term is captured by reference, so this sees it as the store or delete call left it, not
        // as it was when the lambda was made.
        grid->SetItemText(row, 0, term ? term->GetName() : QString());
        if (!term)   // never stored, or deleted at another desk
            grid->SetItemData(row, 0, 0);
        grid->Refresh();
        return false;
    };
    if (term && text == term->GetName())
        return false;
    if (term && text.isEmpty()) {
        if (!DeleteCachedRow(this, term, m_cache.GetTreatTermCache(true), true))
            return restore();
        grid->DeleteRow(row);
        grid->Refresh();
        return true;
    }
    // The new text goes into a copy, so a failed store leaves the cached phrase as it was and
    // restore can show its name again. For a change all values are copied, which keeps those not
    // edited here.
    auto copy = std::make_unique<CTreatTermRecord>();
    if (term) {
        *copy->GetValueMap() = *term->GetValueMap();
    } else {
        copy->SetId(NewRowId());
        copy->SetClass(kind);
        copy->SetParent(minor->GetId());
        // The grid's index becomes the column, so the next refill puts the phrase back into the
        // same grid.
        copy->SetCol(g);
    }
    copy->SetName(text);
    // Noted before the store, which points term at the stored row; afterwards a null test could no
    // longer tell an added phrase from a changed one.
    const bool isNew = term == nullptr;
    if (!StoreCachedRow(this, copy, term, m_cache.GetTreatTermCache(true),
                        [this, kind] { return m_cache.NextTreatTermCode(kind); }))
        return restore();
    grid->SetItemText(row, 0, term->GetName());
    grid->SetItemData(row, 0, reinterpret_cast<intptr_t>(term));
    // The row typed into has become a phrase, so a new empty one must follow. With phrases in rows
    // 1 to 3, typing into row 4 makes it the fourth phrase and adds row 5.
    if (isNew) {
        grid->SetRowHeight(row, QFontMetrics(font()).height());
        AddTrailingRow(g);
    }
    grid->Refresh();
    return true;
}

void CDlg_Class2::NewTemplate()
{
    if (!m_tree->MajorRow()) {
        ShowMessageBox(QStringLiteral("请选择病历短语分类!"), QString());
        return;
    }
    const QString parent = TemplateParent();
    CDlg_Template form(m_cache, nullptr, parent, this);
    // A template saved under another parent does not belong in this list and is left out.
    if (form.exec() != QDialog::Accepted || !form.savedRow() || form.savedRow()->GetParent() != parent)
        return;
    ShowTemplate(m_grids[kTemplateGrid]->InsertRow(QString()), form.savedRow());
    m_grids[kTemplateGrid]->Refresh();
}

void CDlg_Class2::ChangeTemplate(int row)
{
    CGridCtrl *grid = m_grids[kTemplateGrid];
    if (row < 1 || row >= grid->GetRowCount())
        return;
    auto *record = reinterpret_cast<CTemplateRecord *>(grid->GetItemData(row, 0));
    if (!record)
        return;
    CDlg_Template form(m_cache, record, TemplateParent(), this);
    if (form.exec() != QDialog::Accepted)
        return;
    // The row keeps its record pointer; only the cells have to be read again after the form has
    // saved.
    ShowTemplate(row, record);
    grid->Refresh();
}

bool CDlg_Class2::DeleteTemplate()
{
    CGridCtrl *grid = m_grids[kTemplateGrid];
    // The focused cell names the template. With no focus the row is -1, which the range check
    // turns away.
    const int row = grid->GetFocusCell().row;
    if (row < 1 || row >= grid->GetRowCount())
        return false;
    auto *record = reinterpret_cast<CTemplateRecord *>(grid->GetItemData(row, 0));
    if (!record
        || ShowMessageBox(QStringLiteral("确定要删除模板:%1 吗?").arg(record->GetName()), QStringLiteral("提示"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
               != QMessageBox::Yes)
        return false;
    // The grid row goes only after the record is deleted, so a failure leaves the list as it was.
    if (!DeleteCachedRow(this, record, m_cache.GetTemplateCache(true), true))
        return false;
    grid->DeleteRow(row);
    grid->Refresh();
    return true;
}

// Works on the first visible grid whose focus is on a data row. Order is kept in the records'
// codes, so a move swaps the codes of two neighbours.
bool CDlg_Class2::Move(bool up)
{
    for (int g = 0; g <= kTemplateGrid; ++g) {
        CGridCtrl *grid = m_grids[g];
        if (!grid->isVisibleTo(this))
            continue;
        const int row = grid->GetFocusCell().row;
        if (row < 1 || row >= grid->GetRowCount())
            continue;
        const int other = up ? row - 1 : row + 1;
        const intptr_t a = grid->GetItemData(row, 0);
        // A neighbour outside the data rows counts as 0, so moving row 1 up or the last template
        // down ends without a change.
        const intptr_t b = other >= 1 && other < grid->GetRowCount() ? grid->GetItemData(other, 0) : 0;
        // The trailing empty row never takes part.
        if (!a || !b)
            return false;
        const bool swapped = g == kTemplateGrid
            ? SwapCachedCodes(this, QStringLiteral("template"), m_cache.GetTemplateCache(true),
                              reinterpret_cast<CTemplateRecord *>(a), reinterpret_cast<CTemplateRecord *>(b))
            : SwapCachedCodes(this, QStringLiteral("treat_term"), m_cache.GetTreatTermCache(true),
                              reinterpret_cast<CTreatTermRecord *>(a), reinterpret_cast<CTreatTermRecord *>(b));
        if (!swapped)
            return false;
        // Repeats the stored swap in the grid, cells and pointers both, without a refill.
        // Exchanging the texts alone would leave each row tied to the other's record.
        for (int col = 0; col < grid->GetColumnCount(); ++col) {
            const QString text = grid->GetItemText(row, col);
            grid->SetItemText(row, col, grid->GetItemText(other, col));
            grid->SetItemText(other, col, text);
        }
        grid->SetItemData(row, 0, b);
        grid->SetItemData(other, 0, a);
        // The focus goes along with the moved row, so repeated clicks carry it further: row 3
        // moved up twice ends in row 1.
        grid->SetFocusCell(other, 0);
        grid->Refresh();
        return true;
    }
    return false;
}

// Leaves a focus cell in the clicked grid only. Move takes the first grid that has one, and an old
// focus further left would make it move the wrong phrase.
void CDlg_Class2::ClearOtherFocus(CGridCtrl *clicked)
{
    for (CGridCtrl *grid : m_grids) {
        if (grid == clicked)
            continue;
        grid->SetFocusCell(-1, -1);
        grid->Refresh();
    }
}
