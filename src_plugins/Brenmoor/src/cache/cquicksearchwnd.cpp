/*
 * Lays out the pane around the search edit and passes on what the user does there. The edit is
 * created first, because the button, the labels and the layout are made only when that succeeds. A
 * choice in the edit arrives in OnSelect() and goes on to SelectPatient(), while the button opens
 * the query dialog. The count and the user name are fetched afresh at every paint.
 */
#include "cquicksearchwnd.h"

#include "bufferfunctions.h"
#include "cdlgsearchpatient.h"
#include "dialogparts.h"
#include "patientbus.h"

#include "pindlow.h"
#include "trace.h"
#include "workername.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

const QColor kBackground(228, 237, 249);
const char kQuickSearchHint[] = "拼音码、病历号、姓名、电话、手机";

// The label has no parent yet; it becomes the pane's child, and is deleted with it, when its row
// joins the grid.
QLabel *NewPaneLabel(const QString &text, const QColor &colour, const char *name)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

// The pane is little over 60 pixels high: three rows laid out by the font's
// size, the search edit's hint in its empty field and its tool tip.
CQuickSearchWnd::CQuickSearchWnd(QWidget *parent)
    : QWidget(parent)
{
    // After a failure the pane still exists and still paints, with the edit, button and label
    // pointers null.
    if (!CreateEdit()) {
        Trace("FAILE to Create Pindlow!\n");
        return;
    }
    m_button = new QPushButton(QStringLiteral("查 询"), this);
    m_font = QFont(QStringLiteral("宋体"), 9);
    m_button->setFont(m_font);
    connect(m_button, &QPushButton::clicked, this, &CQuickSearchWnd::OnQuery);
    BuildLayout();
}

void CQuickSearchWnd::BuildLayout()
{
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    m_count = NewPaneLabel(QString(), Qt::black, "count");
    m_userName = NewPaneLabel(QString(), QColor(0, 0, 255), "userName");
    QLabel *caption = NewPaneLabel(QStringLiteral("【快速搜索】"), Qt::red, "caption");
    QLabel *user = NewPaneLabel(QStringLiteral("当前登录人："), Qt::black, "user");
    for (QLabel *label : {caption, m_count, user, m_userName})
        label->setFont(font);
    const QString hint = QString::fromUtf8(kQuickSearchHint);
    m_search->setPlaceholderText(hint);
    m_search->setToolTip(hint);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 1, 4, 3);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(caption);
    top->addWidget(m_count);
    top->addStretch();
    grid->addLayout(top, 0, 0, 1, 2);
    grid->addWidget(m_search, 1, 0);
    grid->addWidget(m_button, 1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addWidget(user);
    bottom->addWidget(m_userName, 1);
    grid->addLayout(bottom, 2, 0, 1, 2);
    // Spare width goes to the edit's column; the button's column does not stretch.
    grid->setColumnStretch(0, 1);
    ShowCounts();
}

void CQuickSearchWnd::ShowCounts()
{
    // The labels are made together in BuildLayout(), so a null count label means the user label is
    // missing too.
    if (!m_count)
        return;
    m_count->setText(QStringLiteral("[%1位]").arg(QuickBuffer.count));
    m_userName->setText(GetWorkerName(PatientBus(), CurrentUserId()));
}

// Fields of the quick-lookup records: 1 sealed, 2 number, 3 initials, 4 name,
// 5 phone, 6 mobile, 7 first doctor, 8 return-visit doctor, 9 id.
bool CQuickSearchWnd::CreateEdit()
{
    auto *edit = new CPindlow(this);
    if (!edit->Create(QRect(), this, kEditId)) {
        // The edit is already a child of the pane, so it is deleted here rather than left behind
        // until the pane goes.
        delete edit;
        return false;
    }
    m_search = edit;
    m_search->SetListHeightWidth(500, 420);
    m_search->SetNumOfReturn(9);
    m_search->SetWidthString(QStringLiteral("1|70|50|70|90|90"));
    m_search->show();
    // Fields count from 1 here: initials, name, mobile, phone, number. These are the same five
    // fields the gram tables index, which count them from 0 as 1 to 5.
    m_search->SetSearchOrder(QStringLiteral("3|4|6|5|2"));
    m_search->Assign(&QuickRecordBlock());
    // The two doctor fields, against which the aim given to SetFilterAim() is held.
    m_search->SetFilterString(QStringLiteral("7|8"));
    connect(m_search, &CPindlow::pindlowSelect, this, &CQuickSearchWnd::OnSelect);
    return true;
}

void CQuickSearchWnd::SetFilterAim(const QString &aim)
{
    if (m_search)
        m_search->SetFilterAim(aim);
}

void CQuickSearchWnd::OnSelect(int controlId, const QString &patientId)
{
    if (controlId != kEditId)
        return;
    SelectPatient(patientId);
}

void CQuickSearchWnd::OnQuery()
{
    CDlgSearchPatient dialog(nullptr);
    dialog.exec();
}

void CQuickSearchWnd::paintEvent(QPaintEvent *)
{
    // The cache's count and the user change without telling the pane; a
    // label whose text stays the same is not drawn again.
    ShowCounts();
    QPainter painter(this);
    // The lowest three pixel rows stay unfilled, matching the layout's bottom margin.
    painter.fillRect(rect().adjusted(0, 0, 0, -3), kBackground);
}
