// Storing and deleting appointment item types (table booking_item) for the
// item type editor; the module's cache is updated by the caller.
#pragma once

#include "bookingitemcache.h"

class QColor;

namespace BookingItemTypes {

// ChangedElsewhere: the type was changed or deleted at another desk since
// it was loaded; nothing was written.
enum class Result { NoConnection, TagTaken, Failed, ChangedElsewhere, Done };

// Bytes of a tag as the column limit counts them (a Chinese character is two).
int TagBytes(const QString &tag);
// COLORREF (0x00BBGGRR) and back.
QColor ToColour(int colorref);
int ToColorref(const QColor &colour);

// Inserts a type with an empty id (giving it a new one), else updates it by
// id: with loaded (the type as this desk read it) only the fields changed
// since, on condition another desk left them. Refused when another row has
// the same tag.
Result Save(PFN_BUS_SEND busSend, BookingItemType &type, const BookingItemType *loaded = nullptr);
Result Remove(PFN_BUS_SEND busSend, const QString &id);

} // namespace BookingItemTypes
