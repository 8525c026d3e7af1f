/*
 * Sums up the user's choices as plain text on the closing page of a data wizard. The text is built
 * from the DATA_CHOICE that the wizard gathers from its other pages, so those pages must have
 * stored their values first. Nothing is changed here; the page only shows what the following
 * command will be given.
 */
#include "collectionfinish.h"

#include "dataoperation.h"
#include "datawizard.h"
#include "dbsortscollection.h"
#include "pickdate.h"
#include "pickfilename.h"
#include "varricktexts.h"

#include <QLabel>
#include <QVBoxLayout>

CCollectionFinish::CCollectionFinish(int operation, QWidget *parent)
    : CDataPage(operation, VarrickText::kPageFinish, parent)
{
    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(m_summary, 1);
}

QString CCollectionFinish::Summary() const
{
    return m_summary->text();
}

// QWizard calls this each time the page is reached with Next, so the summary is rebuilt after the
// user went back and chose differently.
void CCollectionFinish::initializePage()
{
    const DATA_CHOICE choice = Wizard()->Choice();
    QStringList lines;
    lines << QString::fromUtf8(VarrickText::kFinishHead).arg(CDataOperation::OperationWord(Operation()));
    QStringList captions;
    // A table without a caption still adds an empty entry, since fromUtf8 gets "" instead of null.
    for (TABLE_DESC *desc : choice.tables)
        captions << QString::fromUtf8(desc->caption ? desc->caption : "");
    lines << QString::fromUtf8(VarrickText::kDataSorts) + captions.join(QLatin1Char(','));
    // The export of chosen patients gets its file line too, because the wizard makes this page
    // with DATA_OP_EXPORT for it.
    if (Operation() == DATA_OP_IMPORT || Operation() == DATA_OP_EXPORT)
        lines << QString::fromUtf8(VarrickText::kFinishFile).arg(choice.path);
    // The patients' export has no date page, so it shows no range line instead of a misleading
    // "不限定日期范围".
    if (Operation() != DATA_OP_UPGRADE && Wizard()->FindPage<CPickDate>()) {
        const char *form = "yyyy-MM-dd";
        lines << (choice.range.IsLimited()
                      ? QString::fromUtf8(VarrickText::kFinishRange)
                            .arg(choice.range.begin.toString(QLatin1String(form)),
                                 choice.range.end.toString(QLatin1String(form)))
                      : QString::fromUtf8(VarrickText::kFinishNoRange));
    }
    lines << QString() << QString::fromUtf8(VarrickText::kFinishPress);
    m_summary->setText(lines.join(QLatin1Char('\n')));
}
