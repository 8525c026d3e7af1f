// "大类统计" at the head office: one row per doctor of each branch against
// the top-level charge or finance categories, "药品" and "其它"; a subtotal
// row after each branch's block and a totals row, for one branch or all.
#pragma once

#include "categorystatview.h"

class CHFormStatCategory : public CCategoryStatView {
    Q_OBJECT

public:
    Q_INVOKABLE explicit CHFormStatCategory(QWidget *parent = nullptr);

    void OnStatistics();

private:
    void ResetGrid();
    void AddCategoryColumns(bool finance);
    int AddCategoryColumn(const QString &caption, const QString &key);
    void PlaceEntries(const QList<CategoryStatQueries::Entry> &entries, bool finance);
    int AddBranchRow(const QString &branch);
    void AddSubtotalRow(const QString &branch);
    void WriteSums();
    QString BranchName(const QString &branch) const;
};
