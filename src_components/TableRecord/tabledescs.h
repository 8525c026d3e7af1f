// A module's tables for the table registry as one table of rows, turned into
// the descriptors PM_TABLE_REGISTER takes, in row order:
//
//   const TABLE_DESC_ROW kRows[] = {
//       {"note", &MakeRecord<CNoteRecord>, "备注", 1, "date", 2},
//   };
//   for (TABLE_DESC *desc : NewTableDescs(kRows, &NoteSchema::RegisteredVersion))
//       BusSend<PM_TABLE_REGISTER>(busSend, desc, 0);
#pragma once

#include "bus.h"

#include <cstddef>
#include <vector>

class CTableRecord;

template <typename Record>
CTableRecord *MakeRecord()
{
    return new Record;
}

// Fields left out keep the descriptor's defaults.
struct TABLE_DESC_ROW {
    using Make = CTableRecord *(*)();
    const char *table;
    Make record;
    const char *caption;
    int flags;
    const char *dateColumn = "";
    int dateFormat = 1;   // 2: "%Y-%m-%d" texts
    Make detail = nullptr;
    Make detail2 = nullptr;
    const char *link = "";
    const char *patient = "";
    uint16_t codes[3] = {0, 0, 0};   // add, change, delete
};

// New descriptors, owned by the registry once registered; each version is
// the table's last upgrade step.
std::vector<TABLE_DESC *> NewTableDescs(const TABLE_DESC_ROW *rows, std::size_t count,
                                        int (*registeredVersion)(const char *table));

template <std::size_t N>
std::vector<TABLE_DESC *> NewTableDescs(const TABLE_DESC_ROW (&rows)[N], int (*registeredVersion)(const char *table))
{
    return NewTableDescs(rows, N, registeredVersion);
}
