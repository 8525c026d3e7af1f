// The category page of every data wizard: one check box per registered
// table, business tables under the group box "业务数据", basic ones under
// "基础数据" (a table with both flags in both). Which boxes may be ticked
// follows the data class of the wizard's first page and, for import and
// upgrade, the tables available (found in the file, or due for an upgrade).
// An export or an upgrade starts with every category it may take ticked.
#pragma once

#include "datapage.h"

#include "tableregistry.h"

#include <vector>

class QCheckBox;
class QGridLayout;
class QVBoxLayout;

class CDBSortsCollection : public CDataPage {
    Q_OBJECT
public:
    struct TableBox {
        QCheckBox *box;
        TABLE_DESC *desc;
        int group;   // TABLE_FLAG_BUSINESS or TABLE_FLAG_BASIC
    };

    explicit CDBSortsCollection(int operation, QWidget *parent = nullptr);

    // The tables chosen with Next, business group first.
    const TABLE_DESC_LIST &Chosen() const { return m_chosen; }
    const std::vector<TableBox> &Boxes() const { return m_boxes; }
    QCheckBox *GroupBox(int group) const;

    void initializePage() override;
    bool validatePage() override;

private:
    void MakeBoxes();
    void AddGroup(QVBoxLayout *layout, QCheckBox *groupBox, int group);
    void TickGroup(int group, bool ticked);
    bool IsAvailable(TABLE_DESC *desc) const;

    QCheckBox *m_business = nullptr;
    QCheckBox *m_basic = nullptr;
    std::vector<TableBox> m_boxes;
    TABLE_DESC_LIST m_chosen;
    bool m_made = false;
    int m_tickedClass = -1;   // the data class the export's boxes were last ticked for
};
