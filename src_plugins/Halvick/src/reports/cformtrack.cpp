/*
 * Lists treatment records as cards, filtered by date range, doctors, first or return visit and
 * record classes. Build makes the widgets and fills both trees, whose items hold addresses of
 * doctors and terms. Query turns the checked items into a filter and has FillRow copy each record
 * through the shared m_row into the card list. The list reports clicks to OnCaseNotify, which
 * keeps the row in m_current for Revisit and SendMessage. A new query drops that row before it
 * refills the list.
 */
#include "cformtrack.h"

#include "trackdata.h"
#include "treatmentcards.h"
#include "treatmentbus.h"
#include "treatmentcache.h"
#include "treatmentmodule.h"
#include "treatmentrecord.h"
#include "treatmentsettings.h"

#include "messagebox.h"
#include "nettleby.h"
#include "tarrow.h"
#include "viewlook.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItem>
#include <QVBoxLayout>

namespace {

constexpr int kMajorClass = -1;
constexpr int kMinorClass = -2;
// Text of the first entry in both trees and also the start of the paths below it, so the two uses
// must stay the same.
const QString kAll = QStringLiteral("全部");

// Null when there is no module instance; callers must cope with that.
TreatmentSettings *ModuleSettings()
{
    return CTreatmentModule::Instance() ? &CTreatmentModule::Instance()->Settings() : nullptr;
}

} // namespace

CFormTrack::CFormTrack(QWidget *parent)
    : QWidget(parent)
{
    // Without a module instance the cache is null, and Build leaves the category tree with its
    // root entry alone.
    Build(CTreatmentModule::Instance() ? &CTreatmentModule::Instance()->Cache() : nullptr);
}

CFormTrack::CFormTrack(CTreatmentCache &cache, QWidget *parent)
    : QWidget(parent)
{
    Build(&cache);
}

CFormTrack::~CFormTrack() = default;

void CFormTrack::Build(CTreatmentCache *cache)
{
    setWindowTitle(QStringLiteral("病历追踪"));
    ViewLook::PaintPage(this);

    m_from = new QDateEdit(QDate::currentDate(), this);
    m_to = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_doctors = new Nettleby(this);
    m_categories = new Nettleby(this);
    m_origin = new QComboBox(this);
    m_cases = new CTarrow(this);
    m_cases->Create(this, 6004);
    m_cases->SetOptions(CTarrow::HideEmpty | CTarrow::PatientHeader);
    static const char *const kCaptions[] = {"主诉", "现病史", "既往史", "检查", "辅助检查", "诊断", "治疗", "医嘱"};
    for (int i = 0; i < 8; ++i)
        m_row.caption[i] = QString::fromUtf8(kCaptions[i]);

    // The list is a member because the doctor tree keeps the addresses of its elements. It must
    // not be refilled or resized while those items exist.
    BusSend<PM_STAFF_LIST_ACTIVE>(TreatmentBus(), WORKER_SORT_DOCTOR, &m_doctorList);
    m_doctors->SetHasCheckboxes(true);
    QStandardItem *root = m_doctors->AddString(kAll);
    // Zero stands for no record behind the item; Query skips such items when it collects the
    // checked ones.
    m_doctors->SetItemData(root, 0);
    m_doctors->SelectString(QString::fromLatin1(Nettleby::RootString));
    for (WORKER_ITEM &doctor : m_doctorList)
        m_doctors->SetItemData(m_doctors->AddString(kAll + QLatin1Char('/') + doctor.name),
                               reinterpret_cast<intptr_t>(&doctor));
    m_doctors->ExpandBranch(root);
    // The item data goes into Filter::origin as it is. TrackData::Statement adds a condition for 0
    // and 1, so -1 lets both kinds of visit through.
    m_origin->addItem(kAll, -1);
    m_origin->addItem(QStringLiteral("初诊"), 1);
    m_origin->addItem(QStringLiteral("复诊"), 0);
    m_origin->setCurrentIndex(0);
    m_categories->SetHasCheckboxes(true);
    root = m_categories->AddString(kAll);
    m_categories->SetItemData(root, 0);
    m_categories->SelectString(QString::fromLatin1(Nettleby::RootString));
    if (cache)
        FillCategories(*cache);
    m_categories->ExpandBranch(root);

    auto *query = new QPushButton(QStringLiteral("查  询"), this);
    auto *revisit = new QPushButton(QStringLiteral("设置回访"), this);
    auto *message = new QPushButton(QStringLiteral("发送短信"), this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("就诊日期"), this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(m_to);
    top->addWidget(new QLabel(QStringLiteral("医生"), this));
    top->addWidget(m_doctors);
    top->addWidget(new QLabel(QStringLiteral("初/复诊"), this));
    top->addWidget(m_origin);
    top->addWidget(new QLabel(QStringLiteral("病历分类"), this));
    top->addWidget(m_categories);
    top->addWidget(query);
    top->addWidget(revisit);
    top->addWidget(message);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(20);
    layout->addWidget(m_cases, 1);
    m_doctors->setMinimumWidth(140);
    m_categories->setMinimumWidth(160);

    connect(query, &QPushButton::clicked, this, &CFormTrack::Query);
    connect(revisit, &QPushButton::clicked, this, &CFormTrack::Revisit);
    connect(message, &QPushButton::clicked, this, &CFormTrack::SendMessage);
    connect(m_cases, &CTarrow::notify, this, &CFormTrack::OnCaseNotify);
}

// Major classes and, under each, its minor classes: phrases are no classes,
// whatever their parent.
void CFormTrack::FillCategories(CTreatmentCache &cache)
{
    // The tree keeps the term pointers as item data and Query reads the names through them, so the
    // terms must live as long as the tree's items.
    const QList<CTreatTermRecord *> &terms = cache.GetTreatTermCache(true);
    for (CTreatTermRecord *major : terms) {
        if (major->GetClass() != kMajorClass)
            continue;
        const QString path = kAll + QLatin1Char('/') + major->GetName();
        m_categories->SetItemData(m_categories->AddString(path), reinterpret_cast<intptr_t>(major));
        // Minor classes are matched by parent id and not by position, hence a full pass over the
        // terms for each major class.
        for (CTreatTermRecord *minor : terms) {
            if (minor->GetClass() == kMinorClass && minor->GetParent() == major->GetId())
                m_categories->SetItemData(m_categories->AddString(path + QLatin1Char('/') + minor->GetName()),
                                          reinterpret_cast<intptr_t>(minor));
        }
    }
}

void CFormTrack::Query()
{
    if (m_origin->currentIndex() < 0)
        return;
    TrackData::Filter filter;
    // The filter takes dates without dashes, unlike the format shown in the edits: 2024-03-05 is
    // passed as 20240305.
    filter.from = m_from->date().toString(QStringLiteral("yyyyMMdd"));
    filter.to = m_to->date().toString(QStringLiteral("yyyyMMdd"));
    filter.origin = m_origin->currentData().toInt();
    QStandardItem *root = m_doctors->GetTree()->GetRootItem();
    // A checked root leaves the list empty, which the filter reads as every doctor. With nothing
    // checked at all the list is empty too and the result is the same.
    if (!(root && m_doctors->IsItemChecked(root))) {
        for (QStandardItem *item = m_doctors->GetFirstCheckedItem(); item; item = m_doctors->GetNextCheckedItem(item)) {
            if (const auto *doctor = reinterpret_cast<const WORKER_ITEM *>(m_doctors->GetItemData(item)))
                filter.doctors << doctor->id;
        }
    }
    root = m_categories->GetTree()->GetRootItem();
    if (!(root && m_categories->IsItemChecked(root))) {
        for (QStandardItem *item = m_categories->GetFirstCheckedItem(); item;
             item = m_categories->GetNextCheckedItem(item)) {
            if (auto *term = reinterpret_cast<CTreatTermRecord *>(m_categories->GetItemData(item)))
                filter.categories << term->GetName();
        }
    }
    m_cases->DeleteAllItems();
    // m_current points to a row handed out by the card list, so it must not outlast the rows just
    // deleted.
    m_current = nullptr;
    m_patientTexts.clear();
    TrackData::ForEach(filter, [this](CTreatmentRecord &record) { FillRow(record); });
    // The answers serve one query; dropping them makes the next query ask again and see changed
    // patient data.
    m_patientTexts.clear();
    m_cases->Refresh();
}

// Many records share a patient: ask for each patient's texts once per query.
template <int Message>
QString CFormTrack::CachedText(const QString &patientId)
{
    // The blank keeps message and id apart: message 7 with patient 12 gives "7 12", while message
    // 71 with patient 2 gives "71 2". Joined directly, both would be "712".
    const QString key = QString::number(Message) + QLatin1Char(' ') + patientId;
    auto found = m_patientTexts.constFind(key);
    if (found != m_patientTexts.constEnd())
        return *found;
    const QString text = AskText<Message>(TreatmentBus(), patientId);
    // An empty answer is stored as well, so a patient without the text is not asked for again.
    m_patientTexts.insert(key, text);
    return text;
}

void CFormTrack::FillRow(CTreatmentRecord &record)
{
    // Must come first: it fills in the patient id that the two lookups below use.
    FillDataRow(record, m_row);
    m_row.patientName = CachedText<PM_PATIENT_GET_NAME>(m_row.patientId);
    m_row.recordNumber = CachedText<PM_PATIENT_GET_NUMBER>(m_row.patientId);
    // The tracking cards show the eight sections only.
    m_row.text[8].clear();
    m_row.text[kDoctorRemarkText].clear();
    m_row.remote = 0;
    const TreatmentSettings *settings = ModuleSettings();
    // The flag is true when nOrder is 0 and also when there is no module to ask for settings.
    m_cases->InsertRow(&m_row, !(settings && settings->nOrder));
}

void CFormTrack::OnCaseNotify(int code, _DATA_ROW *row)
{
    // Stored before the code is looked at, because Revisit reads m_current. A notification without
    // a row clears the choice.
    m_current = row;
    if (code == CTarrow::kDoubleClicked) {
        Revisit();
    } else if (code == CTarrow::kClicked && row) {
        const QByteArray id = row->patientId.toUtf8();
        BusSend<PM_PATIENT_SELECT>(TreatmentBus(), id.constData(), 0);
    }
}

void CFormTrack::Revisit()
{
    AskRevisit(m_current);
}

void CFormTrack::SendMessage()
{
    if (!m_current) {
        ShowMessageBox(QStringLiteral("请选择一个病历！!"), QString());
        return;
    }
    // SMS_RECIPIENT gets bare pointers into these two arrays, so they need names of their own and
    // must live until BusSend returns.
    const QByteArray mobile = AskText<PM_PATIENT_GET_MOBILE>(TreatmentBus(), m_current->patientId).toUtf8();
    const QByteArray name = m_current->patientName.toUtf8();
    SMS_RECIPIENT recipient{name.constData(), mobile.constData()};
    BusSend<PM_SMS_COMPOSE>(TreatmentBus(), &recipient, 0);
}

QStringList CFormTrack::CardTexts() const
{
    // The leading colons are needed: without them the name finds this method, which takes no
    // argument.
    return ::CardTexts(m_cases);
}
