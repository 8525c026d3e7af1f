/*
 * Turns the state of the date fields, doctor tree and kind buttons into a ReportFilter, checks it
 * when a report name is clicked and then asks the bus to open that report's view. The tree is
 * filled again when a date changes or the toolbar is shown, and ticks are carried over by doctor
 * id. The report names are not widgets: LayoutItems gives each a rectangle, which painting, hit
 * testing and hover share. Compare takes the checked views from the bus, demands one class and
 * kind, and draws them in one chart.
 */
#include "dlgtoolbar.h"

#include "baseview.h"
#include "dlgchart.h"
#include "hostnow.h"
#include "messagebox.h"
#include "reportdoctors.h"
#include "workername.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QSet>

#include <algorithm>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

const QColor kToolbarBackground(228, 237, 249);
constexpr int kItemWidth = 90;
constexpr int kItemHeight = 20;
constexpr int kItemGap = 10;

} // namespace

CDlgToolbar *CDlgToolbar::s_instance = nullptr;

CDlgToolbar::CDlgToolbar(PFN_BUS_SEND busSend, QWidget *parent)
    : QWidget(parent), m_busSend(busSend), m_items(ReportList::Items())
{
    s_instance = this;
    setObjectName(QStringLiteral("reportToolbar"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, kToolbarBackground);
    setPalette(background);
    // Without tracking, Qt sends mouse moves only while a button is held, and the names would not
    // light up under the pointer.
    setMouseTracking(true);
    setMinimumHeight(90);
    BuildControls();
    FillDoctors();
    // The tree offers every doctor of the range, and doctors entered since.
    for (QDateEdit *edit : {m_begin, m_end})
        connect(edit, &QDateEdit::dateChanged, this, [this] { FillDoctors(); });
}

void CDlgToolbar::showEvent(QShowEvent *event)
{
    FillDoctors();
    QWidget::showEvent(event);
}

CDlgToolbar::~CDlgToolbar()
{
    // A toolbar made later may have taken the place already, so only the own pointer is cleared.
    if (s_instance == this)
        s_instance = nullptr;
}

CDlgToolbar *CDlgToolbar::Instance()
{
    return s_instance;
}

QString CDlgToolbar::GetReportName(const QMetaObject *viewClass)
{
    return ReportList::NameOf(viewClass);
}

// Laid out by the fonts' sizes, so no caption is cut however the desktop
// scales its font; the report names are painted in the room on the right.
void CDlgToolbar::BuildControls()
{
    // Both dates start at the host's day; the local clock serves only when there is no bus.
    const QDate today = m_busSend ? HostNow(m_busSend).date() : QDate::currentDate();
    m_begin = new QDateEdit(today, this);
    m_begin->setObjectName(QStringLiteral("beginDate"));
    m_end = new QDateEdit(today, this);
    m_end->setObjectName(QStringLiteral("endDate"));
    for (QDateEdit *edit : {m_begin, m_end}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto *dates = new QGridLayout;
    dates->setSpacing(2);
    dates->addWidget(new QLabel(QStringLiteral("日期"), this), 0, 0, 1, 2);
    dates->addWidget(new QLabel(QStringLiteral("从"), this), 1, 0);
    dates->addWidget(m_begin, 1, 1);
    dates->addWidget(new QLabel(QStringLiteral("到"), this), 2, 0);
    dates->addWidget(m_end, 2, 1);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("doctorTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(140);
    auto *doctorLabel = new QLabel(QStringLiteral("医生"), this);
    doctorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_byDoctor = new QRadioButton(QStringLiteral("按医生统计"), this);
    m_byDay = new QRadioButton(QStringLiteral("按日报统计"), this);
    m_byMonth = new QRadioButton(QStringLiteral("按月报统计"), this);
    // One kind is set from the start, so GetReportKind has a valid answer before the user touches
    // the buttons.
    m_byDoctor->setChecked(true);
    auto *kinds = new QVBoxLayout;
    kinds->setSpacing(0);
    for (QRadioButton *kind : {m_byDoctor, m_byDay, m_byMonth})
        kinds->addWidget(kind);
    auto *kindLabel = new QLabel(QStringLiteral("报表类型"), this);
    kindLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_compare = new QPushButton(QStringLiteral("对比\n分析"), this);
    m_compare->setObjectName(QStringLiteral("compareButton"));
    m_compare->setMinimumSize(44, 44);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 2, 2);
    row->setSpacing(6);
    row->addLayout(dates);
    row->addWidget(doctorLabel);
    row->addWidget(m_tree);
    row->addWidget(kindLabel);
    row->addLayout(kinds);
    row->addWidget(m_compare, 0, Qt::AlignVCenter);
    row->addStretch(1);   // the report names
    // Raises the height above 90 when larger fonts need more room; it can be asked only now that
    // the row holds all its widgets.
    setMinimumHeight(std::max(90, row->minimumSize().height()));

    connect(m_compare, &QPushButton::clicked, this, [this] { Compare(); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { OnDoctorTicked(item); });
}

// A doctor item keeps its doctor's id and name, not a pointer into a list.
// Filled again for a new range: the ticks stay with their doctors.
void CDlgToolbar::FillDoctors()
{
    WORKER_LIST doctors;
    if (m_busSend) {
        ::BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &doctors);
        // Doctors seen in the range but absent from the active staff are appended under their
        // looked-up name, and an id without a name is left out. The list grows inside the loop, so
        // an id that came twice would still be added once.
        for (const QString &id : ReportDoctors::Seen(m_busSend, m_begin->date(), m_end->date())) {
            const bool listed = std::any_of(doctors.begin(), doctors.end(), [&id](const WORKER_ITEM &d) { return d.id == id; });
            const QString name = listed ? QString() : GetWorkerName(m_busSend, id);
            if (!name.isEmpty())
                doctors.push_back({id, name});
        }
    }
    // The ticks must be read before the tree is cleared, as clear() deletes the items. If "全部" was
    // ticked, doctors new to the list are ticked as well.
    QSet<QString> ticked;
    bool allTicked = false;
    if (QTreeWidgetItem *old = m_tree->topLevelItem(0)) {
        allTicked = old->checkState(0) == Qt::Checked;
        for (int i = 0; i < old->childCount(); ++i)
            if (old->child(i)->checkState(0) == Qt::Checked)
                ticked.insert(old->child(i)->data(0, Qt::UserRole).toString());
    }
    // Setting a check state emits itemChanged. Without this flag the first ticked doctor would
    // tick "全部" while the other doctors were still to be added.
    m_syncingTicks = true;
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("全部")});
    root->setCheckState(0, allTicked ? Qt::Checked : Qt::Unchecked);
    for (const WORKER_ITEM &doctor : doctors) {
        auto *item = new QTreeWidgetItem(root, {doctor.name});
        item->setData(0, Qt::UserRole, doctor.id);
        item->setCheckState(0, allTicked || ticked.contains(doctor.id) ? Qt::Checked : Qt::Unchecked);
    }
    root->setExpanded(true);
    m_syncingTicks = false;
}

void CDlgToolbar::OnDoctorTicked(QTreeWidgetItem *item)
{
    if (m_syncingTicks || !item)
        return;
    // The changes made below emit itemChanged again; the flag makes those nested calls return at
    // once.
    m_syncingTicks = true;
    const Qt::CheckState state = item->checkState(0);
    // Only "全部" has children, and its state is copied to all doctors. A doctor's tick works
    // upwards instead: with two of three ticked, ticking the third also ticks "全部", and unticking
    // one clears "全部" but leaves the other two.
    if (item->childCount() > 0) {
        for (int i = 0; i < item->childCount(); ++i)
            item->child(i)->setCheckState(0, state);
    } else if (QTreeWidgetItem *root = item->parent()) {
        bool all = state == Qt::Checked;
        for (int i = 0; all && i < root->childCount(); ++i)
            all = root->child(i)->checkState(0) == Qt::Checked;
        root->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
    }
    m_syncingTicks = false;
}

int CDlgToolbar::GetReportKind() const
{
    if (m_byDoctor->isChecked())
        return ReportFilter::kByDoctor;
    if (m_byDay->isChecked())
        return ReportFilter::kByDay;
    if (m_byMonth->isChecked())
        return ReportFilter::kByMonth;
    return 0;
}

void CDlgToolbar::SetReportKind(int kind)
{
    // The buttons share a parent and exclude each other, so checking one releases the one before.
    // A kind that matches none changes nothing, because Qt does not uncheck the checked button of
    // such a group.
    m_byDoctor->setChecked(kind == ReportFilter::kByDoctor);
    m_byDay->setChecked(kind == ReportFilter::kByDay);
    m_byMonth->setChecked(kind == ReportFilter::kByMonth);
}

ReportFilter CDlgToolbar::CurrentFilter() const
{
    ReportFilter filter;
    filter.begin = m_begin->date();
    filter.end = m_end->date();
    filter.kind = GetReportKind();
    if (QTreeWidgetItem *root = m_tree->topLevelItem(0)) {
        // The ticked doctors are listed even when allDoctors is set, so a reader of the filter has
        // to look at the flag first.
        filter.allDoctors = root->checkState(0) == Qt::Checked;
        for (int i = 0; i < root->childCount(); ++i) {
            const QTreeWidgetItem *item = root->child(i);
            if (item->checkState(0) == Qt::Checked)
                filter.doctors.append(WORKER_ITEM{item->data(0, Qt::UserRole).toString(), item->text(0)});
        }
    }
    return filter;
}

bool CDlgToolbar::OpenReport(int index)
{
    // An index out of range also returns false, but shows no message.
    if (index < 0 || index >= m_items.size())
        return false;
    const ReportFilter filter = CurrentFilter();
    if (filter.begin > filter.end) {
        ShowMessageBox(QStringLiteral("请重新设置日期条件，开始日期不能晚于结束日期！"), QString());
        return false;
    }
    // With "全部" ticked an empty doctor list is accepted.
    if (!filter.allDoctors && filter.doctors.isEmpty()) {
        ShowMessageBox(QStringLiteral("请至少选择一个医生！"), QString());
        return false;
    }
    const REPORT_ITEM &item = m_items[index];
    // Nothing is opened without a view class or a bus, yet the result is true, since false stands
    // for a refused call.
    if (!item.viewClass || !m_busSend)
        return true;
    // The open request holds only a pointer to these bytes, so title has to live until the send is
    // over.
    const QByteArray title = item.name.toUtf8();
    const VIEW_OPEN open{item.viewClass, nullptr, title.constData(), item.comparable};
    QWidget *opened = nullptr;
    ::BusSend<PM_VIEW_OPEN_EX>(m_busSend, &open, &opened);
    return true;
}

CDlg_Chart *CDlgToolbar::Compare()
{
    VIEW_LIST checked;
    if (m_busSend)
        ::BusSend<PM_VIEW_LIST_CHECKED>(m_busSend, 0, &checked);
    // Checked pages that are not report views are passed over and do not count towards the two
    // that are needed.
    QList<CBaseView *> views;
    for (QWidget *widget : checked)
        if (auto *view = qobject_cast<CBaseView *>(widget))
            views << view;
    if (views.size() < 2) {
        ShowMessageBox(QStringLiteral("请选择至少两个要比对的报表!"), QString());
        return nullptr;
    }
    // The first view alone prepares the chart for all of them, so a view of another class or kind
    // cannot be drawn into it. The check comes before the window is made, and a refusal leaves
    // nothing to close.
    const QMetaObject *firstClass = views.first()->metaObject();
    for (const CBaseView *view : views) {
        if (view->metaObject() != firstClass || view->GetKind() != views.first()->GetKind()) {
            ShowMessageBox(QStringLiteral("请选择同类型的报表!"), QString());
            return nullptr;
        }
    }
    auto *dialog = new CDlg_Chart;
    CGraph *chart = dialog->Graph();
    views.first()->InitChart(chart);
    chart->SetGraphTitle(GetReportName(firstClass));
    for (const CBaseView *view : views) {
        CBaseView::SetTickRange(chart, view->GetMaxValue());
        view->FillChart(chart);
    }
    // Centres the chart on the main window: a window at 100 that is 1200 wide and a chart 800 wide
    // give 100 + 200 = 300. If the toolbar is itself the top window, the chart is not moved.
    const QWidget *host = window();
    if (host && host != this) {
        const QRect frame = host->geometry();
        dialog->move(frame.left() + (frame.width() - dialog->width()) / 2,
                     frame.top() + (frame.height() - dialog->height()) / 2);
    }
    dialog->showNormal();
    return dialog;
}

// Places the names from left to right, starting 20 pixels beyond the compare button, and wraps
// when the next cell would pass the limit. With x0 = 600 and a width of 915 the limit is 910:
// cells start at 600, 700 and 800, the next would end at 989 and so goes to x = 600, y = 25. The
// first cell of a line is never tested, so a very narrow toolbar gets one name per line.
void CDlgToolbar::LayoutItems()
{
    const int x0 = m_compare->geometry().right() + 20;
    const int limit = width() - 5;
    QRect cell(x0, 5, kItemWidth, kItemHeight);
    for (REPORT_ITEM &item : m_items) {
        item.rect = cell;
        cell.translate(kItemWidth + kItemGap, 0);
        if (cell.right() > limit)
            cell = QRect(x0, item.rect.bottom() + 1, kItemWidth, kItemHeight);
    }
}

void CDlgToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutItems();
}

void CDlgToolbar::paintEvent(QPaintEvent *)
{
    // The rectangles hang on the compare button's position, which may have moved since the last
    // resize, so they are computed again before drawing.
    LayoutItems();
    QPainter painter(this);
    painter.fillRect(rect(), kToolbarBackground);
    for (const REPORT_ITEM &item : m_items) {
        painter.setPen(item.hover ? QColor(255, 0, 0) : QColor(0, 0, 255));
        painter.drawText(item.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(item.name, Qt::ElideRight, item.rect.width()));
    }
}

QRect CDlgToolbar::ReportRect(const QString &name)
{
    // Makes the answer right even if the toolbar has not been painted yet.
    LayoutItems();
    for (const REPORT_ITEM &item : m_items)
        if (item.name == name)
            return item.rect;
    return QRect();
}

// The whole cell counts, not just the drawn text; the gaps between cells give -1.
int CDlgToolbar::ItemAt(const QPoint &point) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].rect.contains(point))
            return i;
    return -1;
}

// An index of -1 clears every name. A repaint is asked for only when some name changed its state,
// so moving within one name costs none.
void CDlgToolbar::SetHover(int index)
{
    bool changed = false;
    for (int i = 0; i < m_items.size(); ++i) {
        const int hover = i == index ? 1 : 0;
        changed |= m_items[i].hover != hover;
        m_items[i].hover = hover;
    }
    setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (changed)
        update(QRect(m_compare->geometry().right() + 10, 0, width(), height()));
}

void CDlgToolbar::mouseMoveEvent(QMouseEvent *event)
{
    SetHover(ItemAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void CDlgToolbar::leaveEvent(QEvent *event)
{
    // No mouse move arrives once the pointer is outside, so the last name would otherwise stay
    // red.
    SetHover(-1);
    QWidget::leaveEvent(event);
}

void CDlgToolbar::mousePressEvent(QMouseEvent *event)
{
    const int index = ItemAt(event->position().toPoint());
    // A left press on a name is used up here, whether or not the report opens; any other press
    // goes on to QWidget.
    if (event->button() == Qt::LeftButton && index >= 0) {
        OpenReport(index);
        return;
    }
    QWidget::mousePressEvent(event);
}
