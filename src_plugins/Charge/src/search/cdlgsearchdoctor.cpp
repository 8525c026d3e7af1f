/*
 * Builds a form that filters paid receipts by doctor, assistant and cashier, and by either the day
 * of pricing or the moment of payment. The date kind decides both which controls show and how
 * ReadFilters writes the range, so the two must agree on its index. The staff boxes carry ids as
 * item data, filled from the staff list, and an empty id means no condition on that role.
 */
#include "cdlgsearchdoctor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>

namespace {

QDateTimeEdit *SearchTimePicker(QWidget *parent, const char *name)
{
    auto *edit = new QTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // An explicit hide keeps the picker out of sight when the page is shown; ShowTimes brings it
    // up once payment time is chosen.
    edit->hide();
    return edit;
}

} // namespace

CDlgSearchDoctor::CDlgSearchDoctor(PFN_BUS_SEND busSend, QWidget *parent)
    : CChargeSearchGridPage(busSend, ChargeSearchQueries::Page::Doctor, parent)
{
    m_dateKind = AddBox(nullptr, QStringLiteral("1107"));
    m_dateKind->addItems({QStringLiteral("划价日期"), QStringLiteral("收费日期")});
    m_dateKind->setCurrentIndex(0);
    // m_from and m_to are set here rather than by AddRange because each time picker has to stand
    // right after its date.
    m_from = AddDate("从", QStringLiteral("1185"));
    AddToForm(m_fromTime = SearchTimePicker(this, "2018"));
    m_to = AddDate("到", QStringLiteral("1186"));
    AddToForm(m_toTime = SearchTimePicker(this, "2019"));
    m_doctor = AddBox("医生为", QStringLiteral("1267"));
    m_assistant = AddBox("助理医生", QStringLiteral("2028"));
    m_cashier = AddBox("收款员为", QStringLiteral("3060"));
    AddLabel("的所有收费记录");

    connect(m_dateKind, &QComboBox::currentIndexChanged, this, &CDlgSearchDoctor::ShowTimes);
    InitPage();
}

// Both times start at the host's now.
void CDlgSearchDoctor::InitPage()
{
    const QDateTime now = StartRangeAtMonth();
    for (QDateTimeEdit *time : {m_fromTime, m_toTime})
        time->setTime(now.time());
    FillOptions();
}

void CDlgSearchDoctor::ShowTimes()
{
    const bool byChargeTime = m_dateKind->currentIndex() == 1;
    m_fromTime->setVisible(byChargeTime);
    m_toTime->setVisible(byChargeTime);
}

void CDlgSearchDoctor::FillOptions()
{
    m_workers.clear();
    for (QComboBox *box : {m_doctor, m_assistant, m_cashier}) {
        box->clear();
        box->addItem(QStringLiteral("全部"), QString());
        box->setCurrentIndex(0);
    }
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR | WORKER_SORT_ASSISTANT_DOCTOR | WORKER_SORT_CASHIER,
                                  &m_workers);
    for (const WORKER_ITEM &worker : m_workers) {
        const QByteArray id = worker.id.toUtf8();
        // The sort is a set of bits, so a worker with both the doctor and the cashier bit lands in
        // both boxes; one left at 0 lands in none.
        int32_t sort = 0;
        BusSend<PM_STAFF_GET_SORT>(m_busSend, id.constData(), &sort);
        if (sort & WORKER_SORT_DOCTOR)
            m_doctor->addItem(worker.name, worker.id);
        if (sort & WORKER_SORT_ASSISTANT_DOCTOR)
            m_assistant->addItem(worker.name, worker.id);
        if (sort & WORKER_SORT_CASHIER)
            m_cashier->addItem(worker.name, worker.id);
    }
}

bool CDlgSearchDoctor::ReadFilters(ChargeSearchQueries::Filters &filters)
{
    if (!RangeValid())
        return false;
    filters.byChargeTime = m_dateKind->currentIndex() == 1;
    if (filters.byChargeTime) {
        const QString format = QStringLiteral("yyyy-MM-dd ");
        // Day and time join into one text, such as 2024-05-01 08:30:00, whereas the day branch
        // gives 20240501.
        filters.from = RangeText(format, false) + m_fromTime->time().toString(QStringLiteral("HH:mm:ss"));
        filters.to = RangeText(format, true) + m_toTime->time().toString(QStringLiteral("HH:mm:ss"));
    } else {
        filters.from = RangeText(QStringLiteral("yyyyMMdd"), false);
        filters.to = RangeText(QStringLiteral("yyyyMMdd"), true);
    }
    filters.doctor = m_doctor->currentData().toString();
    filters.cashier = m_cashier->currentData().toString();
    filters.assistant = m_assistant->currentData().toString();
    filters.scope = ChargeSearchQueries::ScopeCondition(m_busSend);
    return true;
}
