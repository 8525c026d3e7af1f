/*
 * Lets the user pick a major disease class and, if wanted, one of its minor classes. The combo
 * items carry pointers to the cache's terms, which Row turns back into records. A change of major
 * class refills the minor box, and accept writes the name of the narrower choice through the
 * caller's pointer. That pointer and the cache must outlive the dialog.
 */
#include "cdlgtype.h"

#include "treatmentcache.h"

#include "messagebox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace {

constexpr int kMajorClass = -1;
constexpr int kMinorClass = -2;

// Gives null for an item without data and for an empty box, so both count as no choice.
CTreatTermRecord *Row(const QComboBox *box)
{
    return static_cast<CTreatTermRecord *>(box->currentData().value<void *>());
}

} // namespace

CDlgType::CDlgType(QString *result, CTreatmentCache &cache, QWidget *parent)
    : QDialog(parent)
    , m_result(result)
    , m_cache(cache)
    , m_major(new QComboBox(this))
    , m_minor(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("设置病历追踪分类"));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("疾病大类"), m_major);
    form->addRow(QStringLiteral("疾病小类"), m_minor);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    for (CTreatTermRecord *term : m_cache.GetTreatTermCache(true)) {
        if (term->GetClass() == kMajorClass)
            m_major->addItem(term->GetName(), QVariant::fromValue(static_cast<void *>(term)));
    }
    // The first item added to an empty box becomes current, so this undoes it; the slot is
    // connected afterwards and the minor box starts empty.
    m_major->setCurrentIndex(-1);
    connect(m_major, &QComboBox::currentIndexChanged, this, &CDlgType::OnMajorChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgType::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDlgType::OnMajorChanged()
{
    m_minor->clear();
    // This entry has no term behind it, so accept falls back to the major class.
    m_minor->addItem(QStringLiteral("未选择"));
    CTreatTermRecord *major = Row(m_major);
    if (major) {
        for (CTreatTermRecord *term : m_cache.GetTreatTermCache(true)) {
            if (term->GetClass() == kMinorClass && term->GetParent() == major->GetId())
                m_minor->addItem(term->GetName(), QVariant::fromValue(static_cast<void *>(term)));
        }
    }
    m_minor->setCurrentIndex(0);
}

void CDlgType::accept()
{
    if (CTreatTermRecord *minor = Row(m_minor))
        *m_result = minor->GetName();
    else if (CTreatTermRecord *major = Row(m_major))
        *m_result = major->GetName();
    else {
        ShowMessageBox(QStringLiteral("请选择病历分类！"), QString());
        return;
    }
    QDialog::accept();
}
