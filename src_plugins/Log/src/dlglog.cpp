/*
 * Puts a row of filter fields above a list of log entries and turns those fields into a query.
 * OnQuery goes through ReadFilter, and only a filter that passes its checks reaches COperlogQuery,
 * whose rows then replace the list. Export and clear do not read the fields. Windows made through
 * the one-argument constructor take their bus from a pointer shared by the file, so SetModuleBus
 * has to run before such a window is built.
 */
#include "dlglog.h"

#include "buttonrow.h"
#include "logmodule.h"
#include "logtexts.h"

#include "checkright.h"
#include "gridctrl.h"
#include "editdate.h"
#include "messagebox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each window copies this when it is constructed; a later SetModuleBus does not reach windows
// already open.
PFN_BUS_SEND moduleBus = nullptr;

// The date edits hold digits "yyyyMMdd".
constexpr char kDigits[] = "yyyyMMdd";

QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

CEditDate *NewDateEdit(const char *name, QWidget *parent)
{
    auto *edit = new CEditDate(parent);
    edit->setObjectName(QLatin1String(name));
    // Both edits start at today, so an untouched window asks for one day.
    edit->Init(QLatin1String(CEditDate::DateMask), QDate::currentDate().toString(QLatin1String(kDigits)));
    return edit;
}

// Null for a date typed only in part; the edit then gets the caret back.
std::optional<QDate> ReadDate(CEditDate *edit)
{
    // A full set of digits can still fail: "20230230" names no real day and gives an invalid date.
    const QDate date = QDate::fromString(edit->GetData(), QLatin1String(kDigits));
    if (date.isValid())
        return date;
    QApplication::beep();
    edit->setFocus();
    return std::nullopt;
}

} // namespace

CDlgLog::CDlgLog(QWidget *parent)
    : CDlgLog(moduleBus, parent)
{
}

CDlgLog::CDlgLog(PFN_BUS_SEND busSend, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend)
{
    setWindowTitle(Text(LogText::kQueryCaption));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 10);
    layout->addWidget(BuildFilters());
    layout->addWidget(m_list.Create(this), 1);
}

void CDlgLog::SetModuleBus(PFN_BUS_SEND busSend)
{
    moduleBus = busSend;
}

QWidget *CDlgLog::BuildFilters()
{
    auto *filters = new QWidget(this);
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    m_from = NewDateEdit("from", filters);
    m_to = NewDateEdit("to", filters);
    row->addWidget(m_from);
    row->addWidget(new QLabel(Text(LogText::kTo), filters));
    row->addWidget(m_to);
    m_client = AddEdit(row, LogText::kClient, "client");
    m_oper = AddEdit(row, LogText::kOper, "oper");
    m_obj = AddEdit(row, LogText::kObj, "obj");
    m_note = AddEdit(row, LogText::kNote, "note");
    m_token = AddEdit(row, LogText::kToken, "token");
    AddButtons<CDlgLog>(row, filters, this,
                        {{LogText::kQuery, "query", &CDlgLog::OnQuery},
                         {LogText::kExport, "export", &CDlgLog::OnExport},
                         {LogText::kClear, "clear", &CDlgLog::OnClear}});
    row->addStretch();
    return filters;
}

// The row must already be the layout of a widget, since that widget becomes the parent of the
// label and the edit.
QLineEdit *CDlgLog::AddEdit(QLayout *row, const char *label, const char *name)
{
    QWidget *parent = row->parentWidget();
    row->addWidget(new QLabel(Text(label), parent));
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaximumWidth(100);
    row->addWidget(edit);
    return edit;
}

// Null means the user has already had a beep or a message, so the caller just stops.
std::optional<LogFilter> CDlgLog::ReadFilter()
{
    const std::optional<QDate> from = ReadDate(m_from);
    // The second date is read only after the first one holds; otherwise two bad dates would beep
    // twice and the caret would end in the later field.
    const std::optional<QDate> to = from ? ReadDate(m_to) : std::nullopt;
    if (!from || !to)
        return std::nullopt;
    // Equal dates pass and select a single day.
    if (*from > *to) {
        ShowMessageBox(Text(LogText::kBadRange), Text(LogText::kNotice), QMessageBox::Ok, QMessageBox::Information);
        return std::nullopt;
    }
    const LogFilter filter{*from, *to, m_client->text(), m_oper->text(), m_obj->text(), m_note->text(), m_token->text()};
    // Called only to learn whether a statement can be built; its text is dropped here.
    if (!COperlogQuery::FilterStatement(filter)) {
        ShowMessageBox(Text(LogText::kTokenNotNumber), Text(LogText::kNotice), QMessageBox::Ok, QMessageBox::Information);
        m_token->setFocus();
        return std::nullopt;
    }
    return filter;
}

void CDlgLog::OnQuery()
{
    const std::optional<LogFilter> filter = ReadFilter();
    if (!filter)
        return;
    // No result leaves the old rows on view, while an empty result clears them.
    if (const std::optional<QList<LogRow>> rows = COperlogQuery(m_busSend).Find(*filter))
        m_list.Show(*rows);
}

void CDlgLog::OnExport()
{
    m_list.Mgr().ExportToExcel();
}

void CDlgLog::OnClear()
{
    if (!CheckRight(m_busSend, CLogModule::kRightClear, true))
        return;
    if (ShowMessageBox(Text(LogText::kAskClear), Text(LogText::kNotice), QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    // ClearAll gets no filter, so the fields do not narrow what is cleared. The rows leave the
    // list only when it reports success.
    if (COperlogQuery(m_busSend).ClearAll())
        m_list.Empty();
}
