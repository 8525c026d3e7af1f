/*
 * Keeps one pane per run and lets it count and paint the user's own takings. A count stores the
 * user's staff kinds as bits together with the sums of the picked day. ShownTexts turns these into
 * a flat list of texts, which feeds both the painting and the shownTexts property. Picking another
 * date changes nothing on display until the next count.
 */
#include "cquickstatpane.h"

#include "chargeicons.h"
#include "chargemodule.h"

#include "checkright.h"
#include "hostnow.h"
#include "recordsetlease.h"

#include <QApplication>
#include <QDateEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr int kQuickStatRight = 247;
constexpr int kQuickStatPicture = 2016;
const char kQuickStatTitle[] = "【收费快捷统计】";
const char kQuickStatEmpty[] = "暂无统计数据";

// The QPointer turns null by itself when the widget is deleted elsewhere, so the next login makes
// a new pane instead of using a dangling one.
QPointer<CQuickStatPane> &QuickStatPaneOfRun()
{
    static QPointer<CQuickStatPane> pane;
    return pane;
}

} // namespace

// Painted in this order: doctor, assistant doctor, nurse, cashier.
const CQuickStatPane::Role CQuickStatPane::kRoles[4] = {
    {WORKER_SORT_DOCTOR, "医生", &ChargeCashierQueries::OwnDay::doctor},
    {WORKER_SORT_ASSISTANT_DOCTOR, "助理医生", &ChargeCashierQueries::OwnDay::assistant},
    {WORKER_SORT_NURSE, "护士", &ChargeCashierQueries::OwnDay::nurse},
    {WORKER_SORT_CASHIER, "收款员", &ChargeCashierQueries::OwnDay::cashier}};

CQuickStatPane::CQuickStatPane(PFN_BUS_SEND busSend, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend)
{
    const QFont font(QStringLiteral("宋体"), 9);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("2001"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setDate(HostNow(busSend).date());
    m_date->setGeometry(3, 16, 127, 18);
    m_date->setFont(font);
    m_count = new QPushButton(QStringLiteral("统计"), this);
    m_count->setObjectName(QStringLiteral("2002"));
    m_count->setGeometry(141, 14, 39, 21);
    m_count->setFont(font);
    connect(m_count, &QPushButton::clicked, this, &CQuickStatPane::Count);
    // The host's pane area on its menu bar is about 208 by 67 pixels.
    setMinimumSize(200, 64);
    // Set here as well, so the property already holds the title and the empty text before the
    // first count.
    setProperty("shownTexts", ShownTexts());
}

void CQuickStatPane::AddToMenuBar(CChargeModule &module)
{
    // Widgets need a QApplication; with a plain QCoreApplication, or none, there is no menu bar to
    // serve.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    int32_t selfMode = 0;
    BusSend<PM_HOST_GET_SELFMODE>(module.BusSend(), 0, &selfMode);
    if (selfMode != 0)
        return;
    QPointer<CQuickStatPane> &pane = QuickStatPaneOfRun();
    if (!pane)
        pane = new CQuickStatPane(module.BusSend());
    // The host keeps the picture and takes the pane into its menu bar.
    PAGE_ITEM page{nullptr, pane, NewChargePicture(kQuickStatPicture), 0};
    char kind = PAGE_PANE;
    BusSend<PM_UI_ADD_PAGE>(module.BusSend(), &page, &kind);
}

CQuickStatPane *CQuickStatPane::Instance()
{
    return QuickStatPaneOfRun();
}

void CQuickStatPane::DeleteOfRun()
{
    // Once the application is gone a widget can no longer be deleted.
    if (QCoreApplication::instance())
        delete QuickStatPaneOfRun().data();
}

void CQuickStatPane::Count()
{
    // Leaving here, or below without a recordset, keeps the figures of the last count on display.
    if (!CheckRight(m_busSend, kQuickStatRight, true))
        return;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    QString user;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &user);
    int32_t sortBits = 0;
    // Held in a variable because the bus call gets a bare pointer into these bytes.
    const QByteArray id = user.toUtf8();
    BusSend<PM_STAFF_GET_SORT>(m_busSend, id.constData(), &sortBits);
    m_sortBits = sortBits;
    m_own = ChargeCashierQueries::OwnTakings(rs.Get(), m_date->date(), user, sortBits);
    setProperty("shownTexts", ShownTexts());
    update();
}

QStringList CQuickStatPane::ShownTexts() const
{
    QStringList texts = {QString::fromUtf8(kQuickStatTitle)};
    if (m_sortBits == 0)
        return texts << QString::fromUtf8(kQuickStatEmpty);
    // A doctor who is also a cashier gets five texts: the title, then two pairs of label and
    // amount. Bits outside the four roles add nothing, so such a user sees just the title. Amounts
    // are rounded to whole numbers.
    for (const Role &role : kRoles)
        if (m_sortBits & role.bit)
            texts << QString::fromUtf8(role.label) << QString::number(m_own.*role.amount, 'f', 0);
    return texts;
}

void CQuickStatPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_count->font());   // the small font of its controls, so two rows fit below them
    const QFontMetrics metrics = painter.fontMetrics();
    const int firstRow = m_date->geometry().bottom() + 2;
    const int secondRow = firstRow + metrics.height();
    // drawText expects the baseline, while y here is the top of the line, hence the ascent.
    const auto text = [&painter, &metrics](int x, int y, const QString &shown) {
        painter.drawText(x, y + metrics.ascent(), shown);
    };
    const QStringList texts = ShownTexts();
    text(2, 3, texts.first());
    if (m_sortBits == 0) {
        text(2, firstRow, texts.last());
        return;
    }
    int x = 2;
    // Texts from index 1 on come in pairs, label above amount. The wider of the two sets the step:
    // a label of 24 pixels over an amount of 30 moves x from 2 to 42.
    for (qsizetype i = 1; i + 1 < texts.size(); i += 2) {
        text(x, firstRow, texts[i]);
        text(x, secondRow, texts[i + 1]);
        x += std::max(metrics.horizontalAdvance(texts[i]), metrics.horizontalAdvance(texts[i + 1])) + 10;
    }
}
