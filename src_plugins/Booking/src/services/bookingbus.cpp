// Asking other modules for texts; see bookingbus.h.
#include "bookingbus.h"
#include "selectedpatient.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace BookingBus {

namespace {
// Must stay equal to kNoteTermClass in bookingmodule.cpp, the class the module registers for these
// phrases.
constexpr int kPhraseClass = 25;
}

QString LastDoctor(PFN_BUS_SEND busSend)
{
    return SelectedPatientLastDoctor(busSend);
}

// Items are added without clearing the combo, so a second call would list the phrases twice.
void FillPhrases(PFN_BUS_SEND busSend, QComboBox *combo)
{
    TERM_LIST phrases;
    BusSend<PM_TERM_LIST>(busSend, kPhraseClass, &phrases);
    for (const TERM_ITEM *phrase : phrases)
        combo->addItem(phrase->name);
    combo->setCurrentIndex(-1);
}

void AppendPhrase(QComboBox *combo, int index, QPlainTextEdit *note)
{
    note->setPlainText(note->toPlainText() + combo->itemText(index));
    note->setFocus();
    // Needed because setPlainText puts the caret back at the start.
    note->moveCursor(QTextCursor::End);
}

} // namespace BookingBus
