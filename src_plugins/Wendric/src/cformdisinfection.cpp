/*
 * Supplies a general register view with what it needs for disinfection entries: the columns, the
 * date query, the record class and the copying between a grid row and a CDisinfectionRecord.
 * ShowRecord fills a row from a record and TakeRow fills a record from a row. Category and method
 * are stored as term ids but shown as names, so both directions translate through m_terms, which
 * is loaded once in the constructor.
 */
#include "cformdisinfection.h"

#include "disinfectionrecord.h"

#include "gridctrl.h"
#include "workername.h"

namespace {

constexpr int kCategoryClass = 32;
constexpr int kMethodClass = 33;

// Numbering starts at 1 while kColumns is indexed from 0: kSort (1) is described by kColumns[0],
// kRegister (8) by kColumns[7]. Keep both in the same order.
enum Col { kSort = 1, kMethod, kTitle, kDescription, kDate, kPrincipal, kDateRegist, kRegister };

const CRegisterView::Column kColumns[] = {
    {"类别", 100, CRegisterView::CellKind::Choice},
    {"消毒方法", 110, CRegisterView::CellKind::Choice},
    {"主题", 120, CRegisterView::CellKind::Text},
    {"详细描述", 180, CRegisterView::CellKind::Text},
    {"消毒日期", 100, CRegisterView::CellKind::Date},
    {"消毒人", 70, CRegisterView::CellKind::Text},
    {"录入日期", 100, CRegisterView::CellKind::Date},
    {"录入人", 80, CRegisterView::CellKind::ReadOnly},
};

} // namespace

CFormDisinfection::CFormDisinfection(QWidget *parent)
    : CFormDisinfection(nullptr, parent)
{
}

CFormDisinfection::CFormDisinfection(PFN_BUS_SEND busSend, QWidget *parent)
    : CRegisterView(busSend, parent)
{
    // The terms come first, so Choices and GetTermName have their list once Build sets up the
    // view. From the base constructor the overrides of this class could not be reached.
    LoadTerms();
    Build(QStringLiteral("消毒登记"), QStringLiteral("请直接点击表格中的单元格进行录入或修改；消毒日期为必填项；选中一行按删除键即可删除。"));
}

CFormDisinfection::~CFormDisinfection()
{
    // Has to happen in this destructor: by the time the base destructor runs, m_terms is gone and
    // TakeRow no longer resolves to this class.
    SaveBeforeClosing(QStringLiteral("消毒登记表格内容已改变, 是否要保存?"));
}

// Copied: the dictionary's items may go while the view is open.
void CFormDisinfection::LoadTerms()
{
    TERM_LIST terms;
    ::BusSend<PM_TERM_LIST>(m_busSend, kCategoryClass, &terms);
    ::BusSend<PM_TERM_LIST>(m_busSend, kMethodClass, &terms);
    // Both classes land in one list; the classId kept with each term lets Choices and GetTermId
    // tell them apart again.
    for (const TERM_ITEM *term : terms)
        m_terms.append({term->id, term->name, term->classId});
}

QString CFormDisinfection::GetTermName(const QString &id) const
{
    for (const Term &term : m_terms)
        if (term.id == id)
            return term.name;
    return QString();
}

QString CFormDisinfection::GetTermId(const QString &name, int classId) const
{
    // The class is compared as well, so a method that shares its name with a category can't yield
    // the category's id.
    for (const Term &term : m_terms)
        if (term.classId == classId && term.name == name)
            return term.id;
    return QString();
}

std::span<const CRegisterView::Column> CFormDisinfection::Columns() const
{
    return kColumns;
}

QStringList CFormDisinfection::Choices(int col) const
{
    const bool categories = col == kSort;
    QStringList names;
    // Keeps a term when "is a category" equals "categories are wanted". For kMethod the flag is
    // false, so a class 33 term gives false == false and is listed.
    for (const Term &term : m_terms)
        if ((term.classId == kCategoryClass) == categories)
            names << term.name;
    return names;
}

QString CFormDisinfection::SelectByDate(const QDate &from, const QDate &to) const
{
    return CDisinfectionRecord::SelectByDate(from, to);
}

std::unique_ptr<CTableRecord> CFormDisinfection::NewRecord(IDbRecordset *recordset) const
{
    // ShowRecord and TakeRow cast to this type without a check, so the two must change together
    // with it.
    return std::make_unique<CDisinfectionRecord>(recordset);
}

QString CFormDisinfection::RowId(int row) const
{
    return Grid()->GetCellName(row, kSort);
}

void CFormDisinfection::SetRowId(int row, const QString &id)
{
    Grid()->SetCellName(row, kSort, id);
}

void CFormDisinfection::ShowRecord(int row, CTableRecord &record)
{
    auto &entry = static_cast<CDisinfectionRecord &>(record);
    CGridCtrl *grid = Grid();
    SetRowId(row, entry.GetId());
    grid->SetItemText(row, kSort, GetTermName(entry.GetSort()));
    grid->SetItemText(row, kMethod, GetTermName(entry.GetMethod()));
    grid->SetItemText(row, kTitle, entry.GetTitle());
    grid->SetItemText(row, kDescription, entry.GetDescription());
    SetCellDate(row, kDate, entry.GetDate());
    grid->SetItemText(row, kPrincipal, entry.GetPrincipal());
    SetCellDate(row, kDateRegist, entry.GetDateRegist());
    grid->SetItemText(row, kRegister, GetWorkerName(m_busSend, entry.GetRegister()));
}

// An empty entry date is left out, so the stored one stays.
void CFormDisinfection::TakeRow(int row, CTableRecord &record)
{
    auto &entry = static_cast<CDisinfectionRecord &>(record);
    CGridCtrl *grid = Grid();
    entry.SetSort(GetTermId(grid->GetItemText(row, kSort), kCategoryClass));
    entry.SetMethod(GetTermId(grid->GetItemText(row, kMethod), kMethodClass));
    entry.SetTitle(grid->GetItemText(row, kTitle));
    entry.SetDescription(grid->GetItemText(row, kDescription));
    entry.SetDate(CellDate(row, kDate));
    entry.SetPrincipal(grid->GetItemText(row, kPrincipal));
    // The kRegister cell is not read back: it shows a worker's name, while the record holds a user
    // id.
    const QString registered = CellDate(row, kDateRegist);
    if (!registered.isEmpty())
        entry.SetDateRegist(registered);
}
