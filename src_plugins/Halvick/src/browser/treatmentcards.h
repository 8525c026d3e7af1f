// What the record views put on a record card, and what a card starts: the
// card's texts from a stored record, and the follow-up call for its record.
#pragma once

#include "datarow.h"

#include <QString>
#include <QStringList>

class CTarrow;
class CTreatmentRecord;

// YYYYMMDD as YYYY-MM-DD; a shorter text gets only the dashes that fit.
QString DashedDate(QString date);

// Everything of the record but the patient's own details; the pictures
// are dropped so that the cases list loads the new paths.
void FillDataRow(CTreatmentRecord &record, _DATA_ROW &row);

// PM_REVIEW_NEW for the card's record; "请选择一个病历！!" without a card.
void AskRevisit(const _DATA_ROW *row);

// One line per card of the list, its texts joined: what a reader of the
// screen sees, for test drivers outside the module.
QStringList CardTexts(CTarrow *cases);
