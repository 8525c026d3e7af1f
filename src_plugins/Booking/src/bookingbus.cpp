// Asking other modules for texts; see bookingbus.h.
#include "bookingbus.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace BookingBus {

namespace {
constexpr int kPhraseClass = 25;
}

QString AskText(PFN_BUS_SEND busSend, int message, const QString &argument)
{
    // The named array keeps the UTF-8 bytes alive until the send returns, since the message
    // carries only a raw pointer to them.
    const QByteArray bytes = argument.toUtf8();
    QString out;
    busSend(message, reinterpret_cast<intptr_t>(bytes.constData()), reinterpret_cast<intptr_t>(&out));
    return out;
}

QString LastDoctor(PFN_BUS_SEND busSend)
{
    // The answer needs room for two strings, though only the first is handed back; it stays empty
    // when nothing is written there.
    QString idAndName[2];
    busSend(PM_PATIENT_GET_LAST_DOCTOR, 0, reinterpret_cast<intptr_t>(idAndName));
    return idAndName[0];
}

void FillPhrases(PFN_BUS_SEND busSend, QComboBox *combo)
{
    TERM_LIST phrases;
    busSend(PM_TERM_LIST, kPhraseClass, reinterpret_cast<intptr_t>(&phrases));
    for (const TERM_ITEM *phrase : phrases)
        combo->addItem(phrase->name);
    // Adding to an empty combo box selects its first entry, so the selection is cleared again.
    combo->setCurrentIndex(-1);
}

void AppendPhrase(QComboBox *combo, int index, QPlainTextEdit *note)
{
    // Setting the whole text puts the cursor back at the start, hence the move to the end
    // afterwards.
    note->setPlainText(note->toPlainText() + combo->itemText(index));
    note->setFocus();
    note->moveCursor(QTextCursor::End);
}

} // namespace BookingBus
