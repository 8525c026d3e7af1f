// Date cell: short dates read "yyyy-MM-dd", long dates "yyyy年M月d日",
// times "HH:mm:ss".
#include "gridcelldatetime.h"

#include <QDateTimeEdit>

void CGridCellDateTime::SetTime(const QDateTime &time)
{
    m_time = time;
    SetText(FormatTime(time));
}

QDateTime CGridCellDateTime::GetTime() const
{
    // The fallback is worked out on each call and not stored, so m_time stays invalid until
    // SetTime runs.
    return m_time.isValid() ? m_time : QDateTime(QDate::currentDate(), QTime(0, 0));
}

QString CGridCellDateTime::FormatTime(const QDateTime &time) const
{
    if (!time.isValid())
        return QString();
    // Time is 0x09, two bits, and both must be set. It is tested before LongDate, so a style of
    // 0x0D reads as a time.
    if ((m_style & Time) == Time)
        return time.toString(QStringLiteral("HH:mm:ss"));
    if (m_style & LongDate)
        return time.toString(QStringLiteral("yyyy年M月d日"));
    return time.toString(QStringLiteral("yyyy-MM-dd"));
}

QWidget *CGridCellDateTime::CreateEditor(QWidget *parent) const
{
    auto *edit = new QDateTimeEdit(parent);
    if ((m_style & Time) == Time) {
        edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    } else {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
    }
    return edit;
}

void CGridCellDateTime::SetEditorData(QWidget *editor) const
{
    if (auto *edit = qobject_cast<QDateTimeEdit *>(editor))
        edit->setDateTime(GetTime());
}

bool CGridCellDateTime::TakeEditorData(QWidget *editor)
{
    auto *edit = qobject_cast<QDateTimeEdit *>(editor);
    if (!edit)
        return false;
    const QDateTime picked = edit->dateTime();
    // The text is compared as well because a caller may have replaced it: picking the same date
    // then writes the formatted text again. With no time set, m_time is invalid, so accepting the
    // proposed date counts as a change.
    if (picked == m_time && GetText() == FormatTime(picked))
        return false;
    SetTime(picked);
    return true;
}

std::unique_ptr<CGridCell> CGridCellDateTime::CloneLook() const
{
    // The style goes along, the stored date does not: the new cell starts unset.
    auto cell = std::make_unique<CGridCellDateTime>();
    cell->CopyLookFrom(*this);
    cell->m_style = m_style;
    return cell;
}
