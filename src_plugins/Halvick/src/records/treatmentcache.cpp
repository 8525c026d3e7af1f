/*
 * Loads the phrase and template tables into two lists and answers lookups from them. Each list is
 * filled by the first call that asks for loading, in code order, and has its own loaded flag. The
 * getters return the lists themselves, so a row that a caller appends or changes is seen by the
 * next-code methods and by GetTermName.
 */
#include "treatmentcache.h"

#include "treatmentbus.h"

#include <algorithm>

namespace {

template <class Record>
bool Fill(QList<Record *> &rows, const char *sql)
{
    CRecordsetLease recordset(TreatmentBus());
    if (!recordset)
        return false;
    // A failed query leaves the cache unloaded, so the next use asks again.
    const int found = recordset->Query(sql);
    if (found < 0)
        return false;
    // An empty table skips the loop and still counts as loaded.
    for (; found > 0 && !recordset->IsEOF(); recordset->MoveNext()) {
        auto *row = new Record(recordset.Get());
        // The values must be taken while the recordset stands on this row; the pointer is cleared
        // next because the lease ends with this function and the row lives on.
        row->CopyRow();
        row->m_pRecordset = nullptr;
        rows.append(row);
    }
    return true;
}

} // namespace

CTreatmentCache::~CTreatmentCache()
{
    qDeleteAll(m_terms);
    qDeleteAll(m_templates);
}

QList<CTreatTermRecord *> &CTreatmentCache::GetTreatTermCache(bool load)
{
    if (load && !m_termsLoaded)
        m_termsLoaded = Fill(m_terms, "select * from treat_term order by code");
    return m_terms;
}

QList<CTemplateRecord *> &CTreatmentCache::GetTemplateCache(bool load)
{
    if (load && !m_templatesLoaded)
        m_templatesLoaded = Fill(m_templates, "select * from template order by code");
    return m_templates;
}

int CTreatmentCache::NextTreatTermCode(int classId)
{
    // Gaps are not refilled: codes 1, 2 and 7 give 8.
    int largest = 0;
    for (CTreatTermRecord *row : GetTreatTermCache(true)) {
        if (row->GetClass() == classId)
            largest = std::max(largest, row->GetCode());
    }
    return largest + 1;
}

int CTreatmentCache::NextTemplateCode()
{
    int largest = 0;
    for (CTemplateRecord *row : GetTemplateCache(true))
        largest = std::max(largest, row->GetCode());
    return largest + 1;
}

QString CTreatmentCache::GetTermName(const QString &id)
{
    for (CTreatTermRecord *row : GetTreatTermCache(true)) {
        if (row->GetId() == id)
            return row->GetName();
    }
    return QString();
}
