/*
 * Builds a row of check boxes from dictionary terms and converts their state to and from a text of
 * names. Create must run first, since Get, Set and Clear work on the boxes it stored.
 */
#include "visitmannerboxes.h"

#include "patientbus.h"

#include <QCheckBox>
#include <QHBoxLayout>

void CVisitMannerBoxes::Create(int classId, QWidget *parent, QHBoxLayout *row, const std::function<void()> &clicked)
{
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(PatientBus(), classId, &terms);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    for (TERM_ITEM *term : terms) {
        if (!term)
            continue;
        auto *box = new QCheckBox(term->name, parent);
        box->setFont(font);
        box->setFocusPolicy(Qt::ClickFocus);
        // The clicked signal comes from the user and not from setChecked, so Set and Clear do not
        // run the callback.
        QObject::connect(box, &QCheckBox::clicked, parent, [clicked] { clicked(); });
        row->addWidget(box);
        m_items.append({term, classId, box});
    }
}

QString CVisitMannerBoxes::Get(int classId) const
{
    QString text;
    for (const PURPOSE_ITEM &item : m_items) {
        if (item.classId == classId && item.box->isChecked())
            text += item.term->name + QLatin1Char(';');
    }
    return text;
}

// Boxes are only checked here, not unchecked, so earlier marks stay unless Clear is called first.
void CVisitMannerBoxes::Set(const QString &text, int classId)
{
    QStringList pieces = text.split(QLatin1Char(';'));
    // "a;b;" splits into a, b and an empty piece, which is dropped; "a;b" would lose b.
    pieces.removeLast();   // the text after the last ";" is no whole name
    for (const QString &piece : pieces) {
        for (const PURPOSE_ITEM &item : m_items) {
            if (item.classId == classId && item.term->name == piece) {
                item.box->setChecked(true);
                break;
            }
        }
    }
}

void CVisitMannerBoxes::Clear()
{
    for (const PURPOSE_ITEM &item : m_items)
        item.box->setChecked(false);
}
