/*
 * Loads a fixed set of pictures into one thumbnail box that fills a maximised window; the
 * constructor does all the work.
 */
#include "cdlgcompareimage.h"

#include "listdate.h"
#include "qznimagebox.h"

#include <QVBoxLayout>

CDlgCompareImage::CDlgCompareImage(const QStringList &paths, const QStringList &notes, const QStringList &ids, QWidget *parent)
    : QDialog(parent), m_box(new CQZNImageBox(this))
{
    setWindowTitle(QStringLiteral("Compare Image"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    const QSize thumbnail(350, 350), gap(10, 20);
    m_box->SetImage(&thumbnail, nullptr, &gap);
    m_box->SetMode(0, 2);
    m_box->SetNoteShown(&ListDate);   // a picture's note starts as its day
    m_box->setObjectName(QStringLiteral("imageBox"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    // The shortest list sets the count: with 3 paths, 3 notes and 2 ids two pictures are added,
    // and at() does not run past an end.
    const qsizetype count = qMin(paths.size(), qMin(notes.size(), ids.size()));
    for (qsizetype i = 0; i < count; ++i)
        m_box->AddImage(paths.at(i), notes.at(i), ids.at(i));
    m_box->Refresh();
    setWindowState(windowState() | Qt::WindowMaximized);
}
