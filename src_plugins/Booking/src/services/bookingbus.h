// Small asks of other modules over the bus that several parts of the
// appointment module make.
#pragma once

#include "asktext.h"
#include "bus.h"

#include <QString>

class QComboBox;
class QPlainTextEdit;

namespace BookingBus {

// The current patient's last doctor's id; the patient module answers an id
// and a name, so it is asked with room for both.
QString LastDoctor(PFN_BUS_SEND busSend);

// The appointment note phrases into a combo, none chosen; a chosen one is
// appended to the note, with the caret after it.
void FillPhrases(PFN_BUS_SEND busSend, QComboBox *combo);
void AppendPhrase(QComboBox *combo, int index, QPlainTextEdit *note);

} // namespace BookingBus
