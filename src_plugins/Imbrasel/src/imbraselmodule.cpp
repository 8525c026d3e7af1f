/*
 * Hands the picture table's descriptors to the table registry at host start, and later brings that
 * table up to date when a request names it.
 */
#include "imbraselmodule.h"

#include "pictureschema.h"

#include "recordsetlease.h"

CImbraselModule::CImbraselModule(PFN_BUS_SEND busSend, MODULE_HANDLE self) : m_busSend(busSend), m_self(self)
{
}

// The registry keeps and finally deletes the descriptor.
void CImbraselModule::OnHostInit()
{
    for (TABLE_DESC *desc : PictureSchema::NewTableDescs())
        ::BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CImbraselModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || !PictureSchema::IsPictureTable(table))
        return;
    // Without a recordset nothing is upgraded, and the version stays as the caller passed it.
    CRecordsetLease rs(m_busSend);
    if (rs)
        *version = PictureSchema::Upgrade(rs.Get(), table, *version);
}
