// Texts in workstation records: zero-filled fixed slots of NUL-terminated
// UTF-8, and a text tail that runs to the end of the record.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// The NUL-terminated text at offset, at most width bytes (0: to the end),
// never reading past len.
QString ReadNetText(const void *data, uint32_t len, int offset, int width);
QString ReadNetText(const NET_RECORD &record, int offset, int width = 0);
QString ReadNetText(const QByteArray &data, int offset, int width = 0);

// At most size - 1 bytes of text, cut before a partial UTF-8 character.
QByteArray FitNetText(const QString &text, int size);
// Writes text into the zero-filled slot of size bytes at offset; returns the bytes written.
int PutNetText(QByteArray &record, int offset, int size, const QString &text);
// A zero-filled record with tail at offset; its length ends extra bytes past
// the tail, which is cut so that the record stays within NET_RECORD_MAX_LEN.
QByteArray NetRecordWithTail(int offset, const QString &tail, int extra = 0);
// All but the last text in NET_ID_FIELD_SIZE slots, the last one as the tail.
QByteArray NetSlotRecord(const QStringList &texts);
