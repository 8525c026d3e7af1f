// "大类统计" at a branch database: the staff of one kind (doctors, cashiers,
// nurses or assistant doctors) against the top-level charge or finance
// categories, then "药品" and "其它"; a total per staff member and per
// category. Staff are rows (横排格式) or columns (竖排格式, at the next run);
// "隐藏无内容行列" drops staff without figures and is kept for the workstation.
#pragma once

#include "categorystatview.h"

class QCheckBox;

class CFormStatCategory : public CCategoryStatView {
    Q_OBJECT

public:
    Q_INVOKABLE explicit CFormStatCategory(QWidget *parent = nullptr);

    void OnStatistics();
    void OnHideEmptyLines();

private:
    struct StaffKind {
        const char *column;
        int32_t mask;
        const char *caption;
    };
    StaffKind ChosenStaffKind() const;
    void BuildCategoryHeader();
    int FindCategorySlot(const CategoryStatQueries::Entry &entry, bool finance) const;
    void AddStaffLine(const WORKER_ITEM &worker, const QList<CategoryStatQueries::Entry> &entries, bool finance);
};
