// See labcatalogue.h.
#include "labcatalogue.h"

#include "tasktermrecord.h"

#include "recordsetlease.h"

#include <algorithm>

namespace LabCatalogue {

namespace {

PFN_BUS_SEND catalogueBus = nullptr;
bool catalogueLoaded = false;

// On the heap and never destroyed: the module, a static of this library too,
// clears it at unload, and the order of a library's static destructors is not ours.
TermList &CatalogueTerms()
{
    static auto *terms = new TermList;
    return *terms;
}

// Entries another desk removed, kept for the windows that may hold them.
TermList &RetiredTerms()
{
    static auto *terms = new TermList;
    return *terms;
}

constexpr int kNoRecordset = -2;

// The stored catalogue in code order, each row into the held entry of its id
// (taken out of held) or a new one. The rows read, -1 when the query failed,
// kNoRecordset without a connection.
int ReadCatalogue(TermList &held, TermList &read)
{
    CRecordsetLease rs(catalogueBus);
    if (!rs)
        return kNoRecordset;
    const int rows = rs.Query(QStringLiteral("select * from task_term where class!=2 order by code"));
    for (int row = 0; row < rows && !rs->IsEOF(); ++row, rs->MoveNext()) {
        const QString id = rs.Field("id");
        const auto found = std::find_if(held.begin(), held.end(), [&id](CTaskTermRecord *record) { return record->GetId() == id; });
        CTaskTermRecord *record = found == held.end() ? new CTaskTermRecord : *found;
        if (found != held.end())
            held.erase(found);
        record->m_pRecordset = rs.Get();
        record->CopyRow();
        record->m_pRecordset = nullptr;
        read.push_back(record);
    }
    return rows;
}

void LoadCatalogue()
{
    TermList none;
    if (ReadCatalogue(none, CatalogueTerms()) != kNoRecordset)
        catalogueLoaded = true;
}

} // namespace

void SetBus(PFN_BUS_SEND busSend)
{
    catalogueBus = busSend;
}

TermList &GetTaskTermList(bool load)
{
    if (load && !catalogueLoaded && catalogueBus)
        LoadCatalogue();
    return CatalogueTerms();
}

void Clear()
{
    for (TermList *terms : {&CatalogueTerms(), &RetiredTerms()}) {
        for (CTaskTermRecord *record : *terms)
            delete record;
        terms->clear();
    }
    catalogueLoaded = false;
}

void Reload()
{
    if (!catalogueLoaded)
        return;
    TermList held = CatalogueTerms(), read;
    if (ReadCatalogue(held, read) < 0)
        return;   // nothing was read, nothing changed
    CatalogueTerms().swap(read);
    RetiredTerms().splice(RetiredTerms().end(), held);
}

void Append(CTaskTermRecord *record)
{
    GetTaskTermList().push_back(record);
}

void Remove(CTaskTermRecord *record)
{
    CatalogueTerms().remove(record);
    delete record;
}

CTaskTermRecord *FindTaskTerm(const QString &id)
{
    for (CTaskTermRecord *record : GetTaskTermList())
        if (record->GetId() == id)
            return record;
    return nullptr;
}

CTaskTermRecord *FindParentTerm(CTaskTermRecord *record)
{
    return record ? FindTaskTerm(record->GetParent()) : nullptr;
}

QString GetTaskTermName(const QString &id, int termClass)
{
    for (CTaskTermRecord *record : GetTaskTermList())
        if (record->GetClass() == termClass && record->GetId() == id)
            return record->GetName();
    return {};
}

const ProductNames *GetProductNames(const QString &productId)
{
    static ProductNames names;
    for (CTaskTermRecord *record : GetTaskTermList()) {
        if (record->GetClass() != CTaskTermRecord::kProduct || record->GetId() != productId)
            continue;
        names.product = record->GetName();
        CTaskTermRecord *parent = FindParentTerm(record);
        names.orderType = parent ? parent->GetName() : QString();
        return &names;
    }
    return nullptr;
}

double GetTaskTermFee(const QString &productId, double quantity)
{
    for (CTaskTermRecord *record : GetTaskTermList())
        if (record->GetId() == productId)
            return record->GetPrice() * quantity;
    return 0;
}

QString GetLabName(const QString &labId)
{
    if (labId.isEmpty())
        return QStringLiteral("本医院");
    QString name;
    if (catalogueBus)
        BusSend<PM_ORG_GET_NAME>(catalogueBus, labId.toUtf8().constData(), &name);
    return name;
}

QString GetClearStateName(int state)
{
    switch (state) {
    case 0: return QStringLiteral("未结算");
    case 1: return QStringLiteral("已对账");
    case 2: return QStringLiteral("结算完毕");
    default: return {};
    }
}

} // namespace LabCatalogue
