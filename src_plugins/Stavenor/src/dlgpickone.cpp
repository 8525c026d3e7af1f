/*
 * Turns cached workers into search records and lets a search edit pick one of them. Both
 * constructors run Build first and offer their workers afterwards, because offering adds to the
 * search edit that Build creates. A pick arrives in OnPicked as a worker id, which is looked up in
 * the cache again before the dialog ends with Accepted.
 */
#include "dlgpickone.h"

#include "olbrecht.h"
#include "pindlow.h"
#include "workersorts.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace {

// Search records: name|department|categories|initials|id.
QString SearchRecord(const WORKER_CACHE_ITEM &worker)
{
    // Build refers to these fields by position, counted from 1: field 5, the id, is the one
    // returned, and the search order 1|4|2 is name, initials, department. Moving a field here
    // means changing those settings too.
    QStringList fields{worker.name, worker.branch, GetWorkerSortNames(worker.sort), COlbrecht::C2E(worker.name),
                       worker.id};
    for (QString &field : fields)
        field = RecordSearch::FieldText(field);
    return fields.join(QLatin1Char('|'));
}

} // namespace

CDlgPickOne::CDlgPickOne(const CWorkerCache &cache, int mask, QWidget *parent)
    : QDialog(parent)
    , m_cache(cache)
    , m_mask(mask)
{
    Build();
    OfferWorkersOfMask();
}

CDlgPickOne::CDlgPickOne(const CWorkerCache &cache, QComboBox *combo, QWidget *parent)
    : QDialog(parent)
    , m_cache(cache)
    , m_combo(combo)
{
    Build();
    OfferComboWorkers();
}

const WORKER_ITEM *CDlgPickOne::ComboWorker(const QComboBox *combo, int index)
{
    // An item without data gives a null pointer, so callers test the result before using it.
    return static_cast<const WORKER_ITEM *>(combo->itemData(index).value<void *>());
}

// The search edit sits right of its label. Enter without a pick does not end
// the dialog: there is no default button, so nothing empty is ever chosen.
void CDlgPickOne::Build()
{
    setWindowTitle(QStringLiteral("快捷搜索医生"));
    setFixedSize(258, 109);
    auto *label = new QLabel(QStringLiteral("快速搜索"), this);
    label->setGeometry(10, 14, 60, 22);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    // Push buttons in a QDialog are auto-default, so without this Enter would press Cancel.
    cancel->setAutoDefault(false);
    cancel->setGeometry(width() - 85, height() - 34, 75, 24);
    connect(cancel, &QPushButton::clicked, this, &CDlgPickOne::reject);

    m_search = new CPindlow;
    m_search->Create(QRect(label->geometry().right() + 1, label->y(), 120, label->height()), this, kSearchId);
    m_search->RemoveAll();
    m_search->SetNumOfReturn(5);
    m_search->SetListHeightWidth(300, 300);
    m_search->SetWidthString(QStringLiteral("80|100|100"));
    m_search->SetSearchOrder(QStringLiteral("1|4|2"));
    m_search->setFocus();
    connect(m_search, &CPindlow::pindlowSelect, this, &CDlgPickOne::OnPicked);
}

// Workers who have left are offered too when the combo box lists them.
void CDlgPickOne::OfferComboWorkers()
{
    for (int i = 0; i < m_combo->count(); ++i) {
        const WORKER_ITEM *item = ComboWorker(m_combo, i);
        if (!item)
            continue;
        if (const auto worker = m_cache.Find(item->id))
            Offer(*worker);
    }
}

void CDlgPickOne::OfferWorkersOfMask()
{
    for (const WORKER_CACHE_ITEM &worker : m_cache.Items()) {
        // One shared bit is enough: mask 6 takes a worker of sort 12 (6 & 12 = 4) but not one of
        // sort 8.
        if (worker.active && (m_mask == 0 || (m_mask & worker.sort)))
            Offer(worker);
    }
}

void CDlgPickOne::Offer(const WORKER_CACHE_ITEM &worker)
{
    m_search->AddString(SearchRecord(worker));
}

void CDlgPickOne::OnPicked(int controlId, const QString &workerId)
{
    if (controlId != kSearchId)
        return;
    const auto worker = m_cache.Find(workerId);
    if (!worker) {
        // An id the cache does not know leaves the dialog open without a choice.
        m_chosenId.clear();
        return;
    }
    m_chosenId = worker->id;
    accept();
}
