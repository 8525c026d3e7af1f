// Turning table rows into registry descriptors.
#include "tabledescs.h"

std::vector<TABLE_DESC *> NewTableDescs(const TABLE_DESC_ROW *rows, std::size_t count,
                                        int (*registeredVersion)(const char *table))
{
    std::vector<TABLE_DESC *> descs;
    for (std::size_t i = 0; i < count; ++i) {
        const TABLE_DESC_ROW &row = rows[i];
        auto *desc = new TABLE_DESC;
        // The row holds functions, not records, so every call makes new records and two
        // descriptors share none.
        desc->record = row.record();
        desc->version = registeredVersion(row.table);
        desc->caption = row.caption;
        desc->flags = row.flags;
        desc->dateColumn = row.dateColumn;
        desc->dateFormat = row.dateFormat;
        // A row without a detail table has a null function here, which must not be called.
        desc->detailRecord = row.detail ? row.detail() : nullptr;
        desc->detailRecord2 = row.detail2 ? row.detail2() : nullptr;
        desc->detailLink = row.link;
        desc->patientColumn = row.patient;
        // The order is add, change, delete; codes a row leaves out are 0.
        desc->addCode = row.codes[0];
        desc->changeCode = row.codes[1];
        desc->deleteCode = row.codes[2];
        // The vector holds plain pointers and frees no descriptor when it goes.
        descs.push_back(desc);
    }
    return descs;
}
