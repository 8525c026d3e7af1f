/*
 * The page turns what the wizard already holds into two label texts: path and range from the file
 * page, captions from the registry's available tables. The constructor lays out empty labels. The
 * texts are built when the page is initialized, so they follow the file picked just before, and
 * Text() reads them back from the labels. Going on needs at least one available table.
 */
#include "showoverview.h"

#include "datawizard.h"
#include "pickfilename.h"
#include "varricktexts.h"

#include "messagebox.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kTableColumns = 3;
} // namespace

CShowOverview::CShowOverview(int operation, QWidget *parent)
    : CDataPage(operation, VarrickText::kPageOverview, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8(VarrickText::kOverviewHead), this));
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    m_file = new QLabel(this);
    m_tables = new QLabel(this);
    m_tables->setWordWrap(true);
    layout->addWidget(m_file);
    layout->addWidget(m_tables);
    layout->addStretch();
}

void CShowOverview::initializePage()
{
    const CPickFilename *file = Wizard()->FindPage<CPickFilename>();
    // Without a file page in the wizard both labels keep the text they had.
    if (!file)
        return;
    m_file->setText(QString::fromUtf8(VarrickText::kFilePath) + file->Path() + QLatin1Char('\n')
                    + QString::fromUtf8(VarrickText::kStartDate) + file->FileInfo().begin + QLatin1Char('\n')
                    + QString::fromUtf8(VarrickText::kEndDate) + file->FileInfo().end);
    QStringList rows;
    QStringList row;
    for (TABLE_DESC *desc : Wizard()->Registry().Available()) {
        row << QString::fromUtf8(desc->caption ? desc->caption : "");
        // A full row is closed at once: four captions give a line of three, parted by tabs, and a
        // last line of one.
        if (row.size() == kTableColumns) {
            rows << row.join(QLatin1Char('\t'));
            row.clear();
        }
    }
    if (!row.isEmpty())
        rows << row.join(QLatin1Char('\t'));
    m_tables->setText(QString::fromUtf8(VarrickText::kDataSorts) + QLatin1Char('\n') + rows.join(QLatin1Char('\n')));
}

QString CShowOverview::Text() const
{
    return m_file->text() + QLatin1Char('\n') + m_tables->text();
}

bool CShowOverview::validatePage()
{
    if (!Wizard()->Registry().Available().empty())
        return true;
    ShowMessageBox(QString::fromUtf8(VarrickText::kNothingKnown), QString());
    return false;
}
