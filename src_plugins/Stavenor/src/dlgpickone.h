// "快捷搜索医生": picks one worker by typing part of his name, his pinyin
// initials or his department into a search edit. Offers either the employed
// workers of some categories or the workers already listed in a combo box.
// The pick ends the dialog at once.
#pragma once

#include "bus.h"
#include "workercache.h"

#include <QDialog>
#include <QString>

class CPindlow;
class QComboBox;

class CDlgPickOne : public QDialog {
    Q_OBJECT

public:
    // The employed workers whose categories meet the mask (0 = all).
    CDlgPickOne(const CWorkerCache &cache, int mask, QWidget *parent = nullptr);
    // The cached workers behind the combo box's items, in its order.
    CDlgPickOne(const CWorkerCache &cache, QComboBox *combo, QWidget *parent = nullptr);

    // The picked worker's id; empty until a pick.
    const QString &ChosenId() const { return m_chosenId; }
    CPindlow *SearchEdit() const { return m_search; }

    // The WORKER_ITEM an item of a staff combo box points at, or null.
    static const WORKER_ITEM *ComboWorker(const QComboBox *combo, int index);

    static constexpr int kSearchId = 1000;

private slots:
    void OnPicked(int controlId, const QString &workerId);

private:
    void Build();
    void OfferComboWorkers();
    void OfferWorkersOfMask();
    void Offer(const WORKER_CACHE_ITEM &worker);

    const CWorkerCache &m_cache;
    int m_mask = 0;
    QComboBox *m_combo = nullptr;
    CPindlow *m_search = nullptr;
    QString m_chosenId;
};
