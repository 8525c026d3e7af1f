/*
 * Puts a number filter on the cell's text editor, and clones the cell with the same minimum and
 * look.
 */
#include "storenumbercell.h"

#include "storeformat.h"

#include <QLineEdit>

QWidget *CStoreNumberCell::CreateEditor(QWidget *parent) const
{
    QWidget *editor = CGridCell::CreateEditor(parent);
    // An editor of another kind is returned unfiltered.
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        StoreFormat::AcceptNumbers(edit, m_minimum);
    return editor;
}

std::unique_ptr<CGridCell> CStoreNumberCell::CloneLook() const
{
    auto cell = std::make_unique<CStoreNumberCell>(m_minimum);
    cell->CopyLookFrom(*this);
    return cell;
}
