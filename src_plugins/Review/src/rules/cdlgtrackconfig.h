// The rule editor "回访追踪规则设置": whether a rule is on, its revisit text,
// the days until the revisit, whether the source's doctor reviews, the event
// it follows, and for "收费中含有指定收费明细项目时" the charge items from a
// tree of the price list. Works on a copy of the rule: the cache takes the
// values only once they are stored.
#pragma once

#include "reviewrules.h"

#include "bus.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgTrackConfig : public QDialog {
    Q_OBJECT
public:
    // rule: the cached rule to change, or an empty one for a new rule.
    CDlgTrackConfig(PFN_BUS_SEND busSend, const ReviewRules::Rule &rule, QWidget *parent);

    // The rule as stored by the last successful save.
    const ReviewRules::Rule &Saved() const { return m_saved; }
    void OnOk();

    // The leading whole number of a text, as the day count reads it: "7x" 7, "abc" 0.
    static int LeadingNumber(const QString &text);

private:
    void BuildControls();
    void ShowRule();
    void FillItemTree(const QStringList &names);
    void OnItemChanged(QTreeWidgetItem *item);
    int ChosenKind() const;
    QString CheckedItemNames() const;

    PFN_BUS_SEND m_busSend;
    ReviewRules::Rule m_original;
    ReviewRules::Rule m_saved;
    bool m_propagating = false;
    QCheckBox *m_enabled = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_days = nullptr;
    QCheckBox *m_doctorReviews = nullptr;
    QRadioButton *m_kinds[5] = {};   // in the order of their kinds 1, 2, 3, 4, 0
    QTreeWidget *m_items = nullptr;
};
