// Writes a detached record's row through a borrowed recordset: inserted as
// new or updated by its key, the record detached again afterwards.
#pragma once

#include "bus.h"

class CTableRecord;

bool WriteRecord(IDbRecordset *recordset, CTableRecord &record, bool insert);
