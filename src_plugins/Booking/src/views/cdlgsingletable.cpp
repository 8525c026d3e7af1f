// The one-doctor week dialog; see cdlgsingletable.h.
#include "cdlgsingletable.h"

#include "bookingmodule.h"

#include "lurovin.h"
#include "workername.h"

namespace {
// Shows one doctor's week in a chart of its own, cloned from the source chart. The constructor
// sets hours, contents, owner and week view before it fills the chart for the doctor; later
// resizes fit the chart to the dialog.
constexpr int kChartId = 4005;
constexpr int kFullTimeBit = 0x400;
} // namespace

CDlgSingleTable::CDlgSingleTable(QWidget *parent, const QString &doctorId, const QDate &weekStart, CLurovin *source,
                                 ILurovinOwner *owner)
    : QDialog(parent)
{
    CBookingModule &module = *CBookingModule::Instance();
    PFN_BUS_SEND busSend = module.BusSend();
    const QString name = GetWorkerName(busSend, doctorId);
    setWindowTitle(name);
    resize(900, 480);
    m_chart = new CLurovin(this);
    m_chart->Create(this, kChartId);
    m_chart->SetBeginEndHour(module.Options().bookingBegin, module.Options().bookingEnd);
    m_chart->Clone(source);
    // The cast gives null for a parent that takes no chart notices; no owner is set then.
    if (!owner)
        owner = dynamic_cast<ILurovinOwner *>(parent);
    if (owner)
        m_chart->SetOwner(owner);
    int32_t sort = 0;
    const QByteArray id = doctorId.toUtf8();
    BusSend<PM_STAFF_GET_SORT>(busSend, id.constData(), &sort);
    m_chart->SetProperties(static_cast<unsigned long>(module.Options().HintValue) | LUROVIN_WEEK_VIEW);
    // Without the full-time bit the row starts as blocked, also when sort stayed 0. An invalid
    // week start falls back to today.
    m_chart->InitChart(doctorId, name, !(sort & kFullTimeBit), weekStart.isValid() ? weekStart : QDate::currentDate());
    m_chart->setGeometry(0, 0, width(), height() - 1);
}

void CDlgSingleTable::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_chart)
        m_chart->setGeometry(0, 0, width(), height() - 1);
}
