// The visit-manner check boxes of the basic-information form: one box per
// term of a class, laid out on one line, read and written as the
// ";"-ended name list that column patient.style holds.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QWidget;
struct TERM_ITEM;

class CVisitMannerBoxes {
public:
    struct PURPOSE_ITEM {
        TERM_ITEM *term = nullptr;   // owned by the term dictionary
        int classId = 0;
        QCheckBox *box = nullptr;    // owned by the form
    };

    // Asks the term dictionary for the class and adds one box per term to row.
    void Create(int classId, QWidget *parent, QHBoxLayout *row, const std::function<void()> &clicked);

    // Names of the checked boxes of the class, each ended by ";"; empty when none.
    QString Get(int classId) const;
    // Checks the first box of the class named by each ";"-ended piece; others are dropped.
    void Set(const QString &text, int classId);
    void Clear();

    const QList<PURPOSE_ITEM> &Items() const { return m_items; }

private:
    QList<PURPOSE_ITEM> m_items;
};
