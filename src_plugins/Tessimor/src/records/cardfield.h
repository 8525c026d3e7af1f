// The dictionary rows of the member-card record classes, from UTF-8 texts.
#pragma once

#include "tablerecord.h"

inline TABLE_FIELD CardField(const char *column, const char *caption, uint8_t flags = 0)
{
    return {QString::fromUtf8(column), QString::fromUtf8(caption), flags};
}
