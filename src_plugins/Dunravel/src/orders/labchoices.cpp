// See labchoices.h.
#include "labchoices.h"

#include "labcatalogue.h"
#include "tasktermrecord.h"

#include <QComboBox>

namespace LabChoices {

namespace {

// Fills combo boxes from the lab catalogue and answers two questions over the bus: the phrases of
// a term class and whether a record may be changed. Each catalogue or worker item carries its id
// as item data, which ChosenId reads back. Choice lists start with nothing chosen, while filter
// lists start on an entry without an id, so both give an empty id until the user picks something.
constexpr int kChoiceOrderType = 0;
constexpr int kChoiceProduct = 1;

} // namespace

void FillOrderTypes(QComboBox *types, const QString &labId)
{
    types->clear();
    const LabCatalogue::TermList &terms = LabCatalogue::GetTaskTermList();
    // Without this check an empty labId would match the common types, listing them here with a
    // star and again below.
    if (!labId.isEmpty()) {
        for (CTaskTermRecord *term : terms) {
            if (term->GetClass() == kChoiceOrderType && term->GetDomain() == labId)
                types->addItem(QStringLiteral("*") + term->GetName(), term->GetId());
        }
    }
    for (CTaskTermRecord *term : terms) {
        if (term->GetClass() == kChoiceOrderType && term->GetDomain().isEmpty())
            types->addItem(term->GetName(), term->GetId());
    }
    // QComboBox selects the first item added to an empty box, so the choice has to be cleared
    // explicitly.
    types->setCurrentIndex(-1);
}

// Goes through the catalogue once, so common and lab types stay in catalogue order and carry no
// star.
void FillFilterOrderTypes(QComboBox *types, const QString &labId, bool anyLab)
{
    types->clear();
    types->addItem(QStringLiteral("全部"));
    for (CTaskTermRecord *term : LabCatalogue::GetTaskTermList()) {
        const QString domain = term->GetDomain();
        if (term->GetClass() == kChoiceOrderType && (domain.isEmpty() || anyLab || domain == labId))
            types->addItem(term->GetName(), term->GetId());
    }
    types->setCurrentIndex(0);
}

void FillFilterProducts(QComboBox *products, const QString &typeId)
{
    // FillProducts clears the box, so the "全部" entry can only be inserted afterwards. With an
    // empty typeId it is the only entry.
    FillProducts(products, typeId);
    products->insertItem(0, QStringLiteral("全部"));
    products->setCurrentIndex(0);
}

void FillFilterWorkers(QComboBox *box, const WORKER_LIST &workers)
{
    box->clear();
    box->addItem(QStringLiteral("全部"));
    for (const WORKER_ITEM &worker : workers)
        box->addItem(worker.name, worker.id);
    box->setCurrentIndex(0);
}

void FillProducts(QComboBox *products, const QString &typeId)
{
    products->clear();
    if (!typeId.isEmpty()) {
        for (CTaskTermRecord *term : LabCatalogue::GetTaskTermList()) {
            if (term->GetClass() == kChoiceProduct && term->GetParent() == typeId)
                products->addItem(term->GetName(), term->GetId());
        }
    }
    products->setCurrentIndex(-1);
}

QStringList TermNames(PFN_BUS_SEND busSend, int termClass)
{
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(busSend, termClass, &terms);
    QStringList names;
    for (const TERM_ITEM *term : terms)
        names << term->name;
    return names;
}

bool StaffMayChange(PFN_BUS_SEND busSend, const QString &owner, const QString &date)
{
    // The stamp holds bare pointers into these two arrays, which must therefore live until the bus
    // call returns.
    const QByteArray who = owner.toUtf8(), when = date.toUtf8();
    const RECORD_STAMP stamp{who.constData(), when.constData()};
    // Starting from 0 means a request nobody answers counts as a refusal.
    int32_t allowed = 0;
    BusSend<PM_STAFF_CAN_MODIFY>(busSend, &stamp, &allowed);
    return allowed != 0;
}

QString ChosenId(const QComboBox *box)
{
    const int index = box->currentIndex();
    return index < 0 ? QString() : box->itemData(index).toString();
}

} // namespace LabChoices
