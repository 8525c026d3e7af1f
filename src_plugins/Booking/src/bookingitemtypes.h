// Storing and deleting appointment item types (table booking_item) for the
// item type editor; the module's cache is updated by the caller.
#pragma once

#include "bookingitemcache.h"

class QColor;

namespace BookingItemTypes {

enum class Result { NoConnection, TagTaken, Failed, Done };

// Bytes of a tag as the column limit counts them (a Chinese character is two).
int TagBytes(const QString &tag);
// COLORREF (0x00BBGGRR) and back.
QColor ToColour(int colorref);
int ToColorref(const QColor &colour);

// Inserts a type with an empty id (giving it a new one), else updates it by
// id; refused when another row has the same tag.
Result Save(PFN_BUS_SEND busSend, BookingItemType &type);
Result Remove(PFN_BUS_SEND busSend, const QString &id);

} // namespace BookingItemTypes
