// A save's texts against their columns: a text the server would refuse is
// stopped at its field, or said with its field before anything is written.
#pragma once

#include <QString>

class CTableRecord;
class QWidget;

// The caption of the first value longer than its char/varchar column holds
// (in characters, as the server counts them); empty when every value fits.
QString OverlongField(CTableRecord &record);
// The same, said as "内容过长：<field>"; false when something does not fit.
bool TextsFit(CTableRecord &record);
// A line edit, an editable combo or a memo takes its column's length.
void LimitToColumn(QWidget *editor, const QString &table, const char *column);
