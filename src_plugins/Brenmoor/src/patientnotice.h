// What the patient dialogs tell others and the user after a statement: the
// workstation event of a change (texts in 34-byte slots, the last one ended
// by a zero byte) and the module's one message for a failed statement.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Sends the event through PM_NET_SEND; its length is 34 per leading field
// plus the byte length of the last one.
void SendPatientEvent(uint16_t code, const QStringList &fields);

// "此次操作不成功！..." of the module's string table.
QString OperationFailedText();
void ShowOperationFailed();
