/*
 * Takes ownership of retired rows; passing one twice would delete it twice.
 */
#include "cachedrows.h"

#include "tablerecord.h"

#include <memory>
#include <vector>

void RetireCachedRow(CTableRecord *row)
{
    static std::vector<std::unique_ptr<CTableRecord>> retired;
    if (row)
        retired.emplace_back(row);
}
