// The charge tracking tab: its conditions, the query and the commands on the list.
#include "cformtrack.h"

#include "chargeloglookup.h"
#include "chargetexts.h"
#include "chargemodule.h"
#include "controltext.h"
#include "staffcombotree.h"
#include "ticktree.h"
#include "trackqueries.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "listpatients.h"
#include "nettleby.h"
#include "workername.h"

#include <QDateEdit>


namespace {

constexpr int kTrackReviewOfReceipt = 2;
// SetReceiptRow supplies its texts in this order, starting at "患者"; the narrow first column holds
// the check box. A column added or moved here must be added or moved there too.
const ListGridColumn kReceiptTrackColumns[] = {
    {"", 27},        {"患者", 60}, {"手机", 100},  {"电话", 100},   {"票据号", 60},
    {"收费日期", 65}, {"实收", 65}, {"医生", 55},   {"收款员", 55}, {"收费明细", 140},
};

} // namespace

CFormTrack::CFormTrack(QWidget *parent)
    : CTrackTab(CChargeModule::Instance()->BusSend(), QStringLiteral("收费追踪"), parent)
{
    SetColumns(kReceiptTrackColumns);
    BuildControls();
}

// Gives null when the control is of another class, so a caller has to test the result.
Nettleby *CFormTrack::Picker(int id) const
{
    return qobject_cast<Nettleby *>(Control(id));
}

// Makes the controls with their pickers and tree still empty; FillConditions loads the staff and
// the items later.
void CFormTrack::BuildControls()
{
    ApplyChargeViewLook(this);
    AddDateRange();
    m_doctors = AddStaffPicker(2023, "医  生", QRect(262, 8, 48, 24), QRect(312, 8, 110, 24));
    m_nurses = AddStaffPicker(3045, "护  士", QRect(430, 8, 48, 24), QRect(480, 8, 110, 24));
    m_cashiers = AddStaffPicker(1148, "收款员", QRect(598, 8, 48, 24), QRect(648, 8, 110, 24));
    AddLabel("收费明细", QRect(10, 40, 180, 20));
    m_tree = new CTickTree(this);
    PlaceControl(m_controls, m_tree, 2122, QRect(10, 62, 180, 400));
    AddButtons<CFormTrack>(200, "发短信", &CFormTrack::OnQuery, &CFormTrack::OnSetRevisit, &CFormTrack::OnSendSms);
}

// Pickers and items are filled once: staff and price-list changes show when the view is opened again.
void CFormTrack::FillConditions()
{
    StaffComboTree::Fill(m_busSend, m_doctors, m_doctorList, WORKER_SORT_DOCTOR);
    StaffComboTree::Fill(m_busSend, m_nurses, m_nurseList, WORKER_SORT_NURSE);
    StaffComboTree::Fill(m_busSend, m_cashiers, m_cashierList, WORKER_SORT_CASHIER);
    CChargeModule &module = *CChargeModule::Instance();
    m_tree->FillWithStandards(module.Cache(), module.Standards().GetStandards(), true,
                              [](CStandardRecord &) { return false; });
    StartAtToday();
}

// Gathers the conditions from the controls, empties the list and fills it with the receipts found.
// The old rows go before the search, so a search without a result leaves an empty list.
void CFormTrack::OnQuery()
{
    TrackQueries::Conditions conditions;
    // The unchecked casts rely on 2072 and 2073 being date pickers.
    conditions.from = static_cast<QDateEdit *>(Control(2072))->date().toString(QStringLiteral("yyyy-MM-dd"));
    conditions.to = static_cast<QDateEdit *>(Control(2073))->date().toString(QStringLiteral("yyyy-MM-dd"));
    conditions.doctors = StaffComboTree::CheckedIds(m_doctors);
    conditions.nurses = StaffComboTree::CheckedIds(m_nurses);
    conditions.cashiers = StaffComboTree::CheckedIds(m_cashiers);
    // Items are passed on by their displayed text, not by an id, so a change to how the tree shows
    // a leaf also changes the search.
    for (const QTreeWidgetItem *item : m_tree->TickedLeaves())
        conditions.items << item->text(0);
    m_grid->DeleteNonFixedRows();
    const QList<TrackQueries::TRACK_RECEIPT> receipts = TrackQueries::FindReceipts(m_busSend, conditions);
    // Names and numbers asked once per patient and worker; phones masked without right 201.
    CChargeLogLookup lookup(m_busSend);
    // The rows are made in one go and then filled from the first one below the fixed rows: with
    // one fixed row, three receipts fill rows 1 to 3.
    MakeDataRows(int(receipts.size()));
    int row = m_grid->GetFixedRowCount();
    for (const TrackQueries::TRACK_RECEIPT &receipt : receipts)
        SetReceiptRow(row++, receipt, lookup);
    m_grid->Refresh();
}

// Besides the visible texts, the ids of patient, doctor and cashier are attached to their cells.
// The commands on the list depend on them: OnSendSms reads the patient id back from the kPatient
// cell, where the text is just a name.
void CFormTrack::SetReceiptRow(int row, const TrackQueries::TRACK_RECEIPT &receipt, CChargeLogLookup &lookup)
{
    const CChargeLogLookup::Patient &patient = lookup.PatientOf(receipt.client);
    SetRow(row, receipt.id,
           {patient.name, patient.mobile, patient.phone, TrackQueries::ReceiptNumberText(receipt.fid), receipt.operTime,
            FormatAmount(receipt.feeFact), lookup.WorkerName(receipt.server), lookup.WorkerName(receipt.receiver),
            receipt.items},
           {{kPatient, receipt.client}, {kDoctor, receipt.server}, {kCashier, receipt.receiver}});
}

void CFormTrack::OnSetRevisit()
{
    SetRevisitOfFocus(ChargeTexts::kPickReceipt);
}

// The revisit keeps the day of the charge ("YYYYMMDD"), which its column holds.
void CFormTrack::RequestRevisit(int row)
{
    // Takes the date part and drops its hyphens: "2024-05-31 10:20:00" becomes "20240531". This
    // relies on the time column showing the year first, in ten characters.
    SendRevisit(row, kDoctor, kTrackReviewOfReceipt, m_grid->GetItemText(row, kTime).left(10).remove(QLatin1Char('-')));
}

// The mobile comes from the patient module: the list may show it masked.
void CFormTrack::OnSendSms()
{
    // Works in two passes: the first collects the ticked rows and their patient ids, so that one
    // CListPatients can be built for them together; the second composes the messages. The row
    // numbers stay usable because the list is not changed in between.
    QList<int> ticked;
    QStringList patientIds;
    // Row 0 holds the column headings.
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        const auto *box = m_grid->GetCellAs<CGridCellCheck>(row, kCheck);
        // A cell that yields no check box counts as not ticked.
        if (box && box->GetCheck()) {
            ticked << row;
            patientIds << m_grid->GetCellName(row, kPatient);
        }
    }
    const CListPatients patients(m_busSend, patientIds);
    // Goes by row, not by patient: two ticked receipts of the same patient lead to two compose
    // requests. With nothing ticked, nothing is sent to the bus.
    for (const int row : std::as_const(ticked)) {
        const QByteArray mobile = patients.Mobile(m_grid->GetCellName(row, kPatient)).toUtf8();
        // A patient without a mobile number is passed over without a message, and the others still
        // get theirs.
        if (mobile.isEmpty())
            continue;
        const QByteArray name = m_grid->GetItemText(row, kPatient).toUtf8();
        // The recipient holds bare pointers into name and mobile, so both byte arrays must live
        // until the bus call has returned.
        const SMS_RECIPIENT recipient{name.constData(), mobile.constData()};
        BusSend<PM_SMS_COMPOSE>(m_busSend, &recipient, nullptr);
    }
}
