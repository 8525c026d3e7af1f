/*
 * Lists the visits between two dates in the search window's grid; Query prepares the grid, reads
 * the range from the base class and fills the rows from TreatmentData::FindVisits.
 */
#include "csearchbyvisitdate.h"

#include "gridctrl.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

CSearchByVisitDate::CSearchByVisitDate(QWidget *parent)
    : CSearchRecordPage(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("在"), this));
    layout->addWidget(m_start);
    layout->addWidget(new QLabel(QStringLiteral("到"), this));
    layout->addWidget(m_end);
    layout->addWidget(new QLabel(QStringLiteral("之内来就诊过的患者"), this));
    layout->addStretch();
}

// The grid is emptied even when the range cannot be read.
void CSearchByVisitDate::Query()
{
    static const Column kColumns[6] = {{"", 30}, {"病历号", 60}, {"姓名", 60}, {"手机", 100}, {"就诊日期", 120}, {"就诊医生", 80}};
    CGridCtrl *grid = SetUpGrid(kColumns);
    QString start;
    QString end;
    if (!grid || !Range(start, end))
        return;
    // FindVisits puts the visit date into the hit's text, which Fill writes to column 4, the one
    // headed as the visit date.
    Fill(grid, TreatmentData::FindVisits(start, end));
}
