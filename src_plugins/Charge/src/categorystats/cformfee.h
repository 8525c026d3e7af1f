// "分类统计": the doctors against the price-list items chosen in "统计设置",
// each item under its top-level category with a subtotal per category, a
// medicine slot, a total per doctor and a totals line. Doctors are rows
// (横排格式) or columns (竖排格式); the grid is built again at every run.
#pragma once

#include "categorystatview.h"

#include <QStringList>

class CFormFee : public CCategoryStatView {
    Q_OBJECT

public:
    Q_INVOKABLE explicit CFormFee(QWidget *parent = nullptr);

    void OnStatistics();
    void OnSettings();
    void LoadStatisticItems();
    const QStringList &StatisticItems() const { return m_items; }

private:
    void ResetStatisticGrid();
    void BuildItemHeader();
    void AddDoctorFigures(const WORKER_ITEM &doctor, const QList<CategoryStatQueries::ItemFigure> &figures);

    int AddItemSlot(const QString &label, const QString &name, intptr_t data);

    QStringList m_items;   // standard ids, "0" for medicine
};
