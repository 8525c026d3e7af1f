/*
 * Builds a small form that turns a picked patient id into a name over the bus and hands the id
 * back once the user has confirmed it. A pick in the search edit runs OnPatientPicked, which
 * either fills the id and the read-only name together or clears both. Confirm relies on that pair
 * and accepts the dialog only with a non-empty id. No picture is changed here: the caller reads
 * PatientId() after exec() and does the write.
 */
#include "cdlgalterpat.h"

#include "messagebox.h"
#include "pindlow.h"
#include "systemtexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kAlterPatSearchId = 2003;

} // namespace

CDlgAlterPat::CDlgAlterPat(PFN_BUS_SEND busSend, QWidget *parent)
    : QDialog(parent), m_busSend(busSend), m_search(new CPindlow(this)), m_name(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("修改图像所属患者"));
    m_search->setObjectName(QStringLiteral("patientSearch"));
    m_search->Create(QRect(0, 0, 150, 24), this, kAlterPatSearchId);
    m_name->setReadOnly(true);
    m_name->setObjectName(QStringLiteral("chosenPatient"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("快捷查询患者"), this), 0, 0);
    grid->addWidget(m_search, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("指定患者"), this), 1, 0);
    grid->addWidget(m_name, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);

    // If the request goes unanswered the pointer stays null, and the edit keeps just what Create
    // gave it.
    CPindlow *shared = nullptr;
    ::BusSend<PM_PATIENT_GET_QUICK_SEARCH>(m_busSend, 0, &shared);
    if (shared)
        m_search->Assign(shared);
    connect(m_search, &CPindlow::pindlowSelect, this, &CDlgAlterPat::OnPatientPicked);
    connect(ok, &QPushButton::clicked, this, &CDlgAlterPat::Confirm);
    connect(cancel, &QPushButton::clicked, this, &CDlgAlterPat::reject);
}

void CDlgAlterPat::OnPatientPicked(int controlId, const QString &patientId)
{
    if (controlId != kAlterPatSearchId)
        return;
    QString name;
    const QByteArray id = patientId.toUtf8();
    if (!patientId.isEmpty())
        ::BusSend<PM_PATIENT_GET_NAME>(m_busSend, id.constData(), &name);
    // An empty id skips the lookup and an unanswered lookup leaves the name empty, so both end
    // here like an unknown patient. The id is cleared along with the name; otherwise Confirm could
    // still accept the earlier pick while the box shows nothing.
    if (name.isEmpty()) {
        ShowMessageBox(QString::fromUtf8(SystemText::kPatientNotFound), QStringLiteral("提示"));
        m_patientId.clear();
        m_name->clear();
        return;
    }
    m_patientId = patientId;
    m_name->setText(name);
}

void CDlgAlterPat::Confirm()
{
    if (m_patientId.isEmpty()) {
        ShowMessageBox(QStringLiteral("请指定一位患者"), QStringLiteral("提示"));
        return;
    }
    if (ShowMessageBox(QStringLiteral("您的确要将当前选定图像的所属患者修改为：") + m_name->text() + QStringLiteral(" 吗？"),
                       QStringLiteral("提示"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question)
        == QMessageBox::Ok)
        accept();
}
