#include "cquicksearchwnd.h"

#include "bufferfunctions.h"
#include "cdlgsearchpatient.h"
#include "dialogparts.h"
#include "patientbus.h"

#include "pindlow.h"
#include "trace.h"
#include "workername.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPushButton>

namespace {

const QColor kBackground(228, 237, 249);

} // namespace

CQuickSearchWnd::CQuickSearchWnd(QWidget *parent)
    : QWidget(parent)
{
    if (!CreateEdit()) {
        Trace("FAILE to Create Pindlow!\n");
        return;
    }
    m_button = new QPushButton(QStringLiteral("查 询"), this);
    m_button->setGeometry(QRect(QPoint(130, 27), QPoint(189, 52)));
    m_font = QFont(QStringLiteral("宋体"), 9);
    m_button->setFont(m_font);
    connect(m_button, &QPushButton::clicked, this, &CQuickSearchWnd::OnQuery);
}

// Fields of the quick-lookup records: 1 sealed, 2 number, 3 initials, 4 name,
// 5 phone, 6 mobile, 7 first doctor, 8 return-visit doctor, 9 id.
bool CQuickSearchWnd::CreateEdit()
{
    auto *edit = new CPindlow(this);
    if (!edit->Create(QRect(QPoint(5, 30), QPoint(119, 49)), this, kEditId)) {
        delete edit;
        return false;
    }
    m_search = edit;
    m_search->SetListHeightWidth(500, 420);
    m_search->SetNumOfReturn(9);
    m_search->SetWidthString(QStringLiteral("1|70|50|70|90|90"));
    m_search->show();
    m_search->SetSearchOrder(QStringLiteral("3|4|6|5|2"));
    m_search->Assign(&QuickRecordBlock());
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
    QPainter painter(this);
    painter.fillRect(rect().adjusted(0, 0, 0, -3), kBackground);
    painter.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics = painter.fontMetrics();
    const int baseline = metrics.ascent();
    const auto draw = [&](int x, int y, const QString &text, const QColor &colour) {
        painter.setPen(colour);
        painter.drawText(x, y + baseline, text);
        return x + metrics.horizontalAdvance(text);
    };
    const int captionEnd = draw(2, 0, QStringLiteral("【快速搜索】"), Qt::red);
    draw(captionEnd + 10, 0, QStringLiteral("[%1位]").arg(QuickBuffer.count), Qt::black);
    draw(5, 14, QStringLiteral("拼音码、病历号、姓名、电话、手机"), Qt::black);
    const int userEnd = draw(5, 58, QStringLiteral("当前登录人："), Qt::black);
    draw(userEnd + 10, 58, GetWorkerName(PatientBus(), CurrentUserId()), QColor(0, 0, 255));
}
