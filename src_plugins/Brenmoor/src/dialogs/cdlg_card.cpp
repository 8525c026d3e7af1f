// The lookup and the binding use one normalisation, so that a card bound
// here is always found by the next swipe, whatever marks the reader added.
#include "cdlg_card.h"

#include "checkright.h"
#include "columnfit.h"
#include "dialogparts.h"
#include "messagebox.h"
#include "patientbus.h"
#include "patientfile.h"
#include "patientglobals.h"
#include "patientnotice.h"
#include "pindlow.h"
#include "sqlquote.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include "recordsetlease.h"
#include "systemtexts.h"

namespace {

constexpr int kSearchId = 32785;
constexpr int kBindCardRight = 177;

} // namespace

CDlg_Card::CDlg_Card(QWidget *parent)
    : QDialog(parent)
    , m_selfMode(IsSelfMode())
{
    setWindowTitle(QStringLiteral("请刷磁卡"));
    // Caption without a system menu: nothing but a found card or "取消" ends it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    BuildControls();
    if (m_selfMode)
        m_cancel->hide();
    else
        CreateSearchEdit();
    m_card->setFocus();
}

void CDlg_Card::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("刷磁卡时，请将焦点设置于下面的文本框中："), this));
    m_card = new QLineEdit(this);
    m_card->setObjectName(QStringLiteral("card"));
    // The reader's characters must arrive as typed, not through an input method.
    m_card->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_card->installEventFilter(this);
    LimitToColumn(m_card, QStringLiteral("patient"), "card");
    layout->addWidget(m_card);
    m_notice = new QLabel(
        QStringLiteral("    没有找到与该卡号关联的患者，请在下面的文本框中输入患者病历号或拼音码，用来跟此卡号关联。"), this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setWordWrap(true);
    m_notice->hide();
    layout->addWidget(m_notice);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &CDlg_Card::reject);
}

void CDlg_Card::CreateSearchEdit()
{
    m_search = NewPatientSearchEdit(this, QRect(10, 95, 170, 20), kSearchId);
    m_search->hide();
    // Before the cancel button, as in the control order.
    static_cast<QVBoxLayout *>(layout())->insertWidget(3, m_search);
    connect(m_search, &CPindlow::pindlowSelect, this, &CDlg_Card::OnSearchPicked);
}

QString CDlg_Card::NormaliseCard(const QString &swiped)
{
    QString card = swiped.trimmed();
    card.replace(QStringLiteral("；"), QStringLiteral(";"));
    card.replace(QStringLiteral("？"), QStringLiteral("?"));
    card.replace(QStringLiteral("＝"), QStringLiteral("="));
    card.remove(QLatin1Char('?'));
    card.remove(QLatin1Char(';'));
    card.replace(QLatin1Char('\\'), QLatin1Char('/'));
    card.replace(QLatin1Char('\''), QLatin1Char('`'));
    return card;
}

bool CDlg_Card::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                OnSwipe();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // After the focus change, which would otherwise place the cursor.
            QTimer::singleShot(0, m_card, &QLineEdit::selectAll);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDlg_Card::OnSwipe()
{
    // A swipe of nothing but sentinels is empty too: looking up an empty
    // card would pick the first patient without one.
    const QString card = NormaliseCard(m_card->text());
    if (card.isEmpty()) {
        ShowMessageBox(QStringLiteral("不能为空！"), QString());
        return;
    }
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    const QString owner = PatientFile::CardOwner(rs, card);
    if (!owner.isEmpty()) {
        SelectPatient(owner);
        if (m_selfMode)
            ShowMessageBox(
                QStringLiteral("查询成功！为了防止别人看到您的信息，请在使用完毕后，点击“读磁卡”按钮！"), QString());
        done(QDialog::Rejected);
        return;
    }
    if (m_selfMode) {
        ShowMessageBox(QStringLiteral("查询失败，请重试或咨询管理人员！"), QString());
        return;
    }
    if (patientId.isEmpty()) {
        m_search->show();
        m_notice->show();
        m_search->setFocus();
        return;
    }
    done(BindCard(card, patientId) ? QDialog::Accepted : QDialog::Rejected);
}

void CDlg_Card::OnSearchPicked(int controlId, const QString &patient)
{
    if (controlId != kSearchId || patient.isEmpty())
        return;
    done(BindCard(m_card->text(), patient) ? QDialog::Accepted : QDialog::Rejected);
}

bool CDlg_Card::BindCard(const QString &card, const QString &patient)
{
    const QString stored = NormaliseCard(card);
    if (stored.isEmpty()) {
        // The edit may have been emptied after the lookup: never bind "no card".
        ShowMessageBox(QStringLiteral("不能为空！"), QString());
        return false;
    }
    if (!CheckRight(PatientBus(), kBindCardRight, true))
        return false;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return false;
    // The card may have been retyped, or bound elsewhere, since the lookup:
    // a card of another patient is never rebound, his record is shown.
    const QString owner = PatientFile::CardOwner(rs, stored);
    if (!owner.isEmpty() && owner != patient) {
        SelectPatient(owner);
        return false;
    }
    PatientFile::CardHolder holder;
    if (!PatientFile::ReadCardHolder(rs, patient, holder)) {
        ShowMessageBox(QString::fromUtf8(SystemText::kPatientNotFound), QString());
        return false;
    }
    const QString question = holder.card.isEmpty()
                                 ? QStringLiteral("确定用此卡关联病人(病历号:%1  姓名: %2)？")
                                 : QStringLiteral("病人(病历号: %1  姓名: %2)已经存在磁卡，确定用新卡覆盖旧卡吗？");
    if (ShowMessageBox(question.arg(holder.number, holder.name), QString(), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Question) != QMessageBox::Ok) {
        return false;
    }
    if (!SaveWaiting(this, &CurrentPatient, [&] { return PatientFile::SetCard(rs, patient, stored); }))
        return false;
    if (CurrentPatient.GetId() == patient)
        CurrentPatient.SetStoredValue(QStringLiteral("card"), stored);
    else
        SelectPatient(patient);
    return true;
}

void CDlg_Card::reject()
{
    if (!m_selfMode)
        QDialog::reject();
}
