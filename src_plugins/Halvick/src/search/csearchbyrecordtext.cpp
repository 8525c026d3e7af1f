/*
 * Turns typed words and a visit-date range into a grid of matching records. The constructor lays
 * out the controls, and Query passes the text with the column it was built for to
 * TreatmentData::FindByText.
 */
#include "csearchbyrecordtext.h"

#include "gridctrl.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

CSearchByRecordText::CSearchByRecordText(const char *label, const char *column, const char *caption, QWidget *parent)
    : CSearchRecordPage(parent)
    , m_column(column)
    , m_caption(caption)
    , m_text(new QLineEdit(this))
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("在患者的　［%1］　中包括以下内容：").arg(QString::fromUtf8(label)), this),
                      0, 0, 1, 4);
    layout->addWidget(m_text, 1, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("就诊日期从"), this), 2, 0);
    layout->addWidget(m_start, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("到"), this), 2, 2);
    layout->addWidget(m_end, 2, 3);
    layout->setRowStretch(3, 1);
}

void CSearchByRecordText::Query()
{
    QString start;
    QString end;
    // An unreadable range returns before the grid is touched, so the previous result stays.
    if (!Range(start, end))
        return;
    // Not static, because m_caption differs between the pages built on this class.
    const Column columns[6] = {{"", 30}, {"病历号", 60}, {"姓名", 60}, {"手机", 90}, {m_caption, 230}, {"医生", 60}};
    CGridCtrl *grid = SetUpGrid(columns);
    // Tested after SetUpGrid, so an empty text still leaves an emptied grid with headers.
    if (!grid || m_text->text().isEmpty())
        return;
    Fill(grid, TreatmentData::FindByText(m_column, m_text->text(), start, end));
}
