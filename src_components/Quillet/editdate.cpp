// The date check of the date edit.
#include "editdate.h"

#include <QApplication>
#include <QDate>

CEditDate::CEditDate(QWidget *parent)
    : CmEdit(parent)
{
}

CEditDate::~CEditDate() = default;

bool CEditDate::IsPossibleDate(const QString &digits)
{
    if (digits.size() < 6)
        return true;
    const int year = digits.left(4).toInt();
    const int month = digits.mid(4, 2).toInt();
    if (month < 1 || month > 12)
        return false;
    if (digits.size() < 8)
        return true;
    const int day = digits.mid(6, 2).toInt();
    return QDate(year, month, day).isValid();
}

void CEditDate::OnChar(char32_t character)
{
    if (character < U'0' || character > U'9' || PositionCount() == 0) {
        CmEdit::OnChar(character);
        return;
    }
    // The date as it would read with the digit in place, so that a digit
    // typed over an earlier one is checked as well as one typed at the end.
    EditState state = ReadState();
    EditState tried = state;
    TypeChar(tried, character);
    if (IsPossibleDate(DataOf(tried.cells))) {
        WriteState(tried);
        return;
    }
    // Refused: the digit is dropped and the one typed before it cleared.
    QApplication::beep();
    emit dateRefused();
    Backspace(state);
    WriteState(state);
}
