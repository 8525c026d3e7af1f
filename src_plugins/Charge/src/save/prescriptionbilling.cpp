// Billing a prescription in one transaction.
#include "prescriptionbilling.h"

#include "chargemodule.h"
#include "chargeevents.h"
#include "chargenotices.h"
#include "chargesave.h"
#include "chargetexts.h"
#include "detailrecord.h"
#include "receiptnumberlock.h"

#include "patientlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <optional>

namespace {

constexpr int kBlockPrescription = 6;   // lines come priced from the prescription
constexpr int kFullRatio = 100;
constexpr int kPriceListItem = 1;

} // namespace

CPrescriptionBilling::CPrescriptionBilling(CChargeModule &module)
    : m_module(module)
    , m_busSend(module.BusSend())
{
}

QString CPrescriptionBilling::NewId()
{
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    return id;
}

CPrescriptionBilling::Outcome CPrescriptionBilling::Write(const QString &prescriptionId)
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return Outcome::Failed;
    const QString id = SqlQuote(prescriptionId);
    const int found = rs.Query(QStringLiteral("select patient, doctor, date from prescription where id=%1").arg(id));
    if (found <= 0)
        return found < 0 ? Outcome::Failed : Outcome::NotBilled;
    m_receipt.Clear();
    m_receipt.SetClient(rs.Field("patient"));
    m_receipt.SetServer(rs.Field("doctor"));
    // Receipts keep eight digits; a prescription's "2026-03-10" would be cut short.
    m_receipt.SetDate(rs.Field("date").remove(QLatin1Char('-')));
    m_receipt.SetId(NewId());

    QList<Line> lines;
    const int read = rs.Query(QStringLiteral("select resid, name, unit, quantity, price, type from prescription_detail "
                                             "where prescription=%1")
                                  .arg(id));
    if (read <= 0)
        return read < 0 ? Outcome::Failed : Outcome::NotBilled;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        lines.push_back({rs.Field("resid"), rs.Field("name"), rs.Field("unit"), ChargeTexts::LeadingInt(rs.Field("type")),
                         rs.Field("quantity").toDouble(), rs.Field("price").toDouble()});
    }

    QString patientName;
    const QByteArray patient = m_receipt.GetClient().toUtf8();
    BusSend<PM_PATIENT_GET_NAME>(m_busSend, patient.constData(), &patientName);
    // The numbering lock before any row, as every money path takes them.
    CReceiptNumberLock numberLock(rs.Get());
    if (!numberLock.Acquire())
        return Outcome::Failed;
    // A second run after a deadlock starts from the prescription as read:
    // the first one's receipt, lines and number were rolled back.
    return CTransactionGuard::RunForFrom(rs.Get(), Outcome::Billed, Outcome::Failed,
                                         [&] { return WriteReceipt(rs, prescriptionId, lines, patientName); }, m_receipt);
}

// The receipt, its lines and the prescription's mark inside the caller's transaction.
CPrescriptionBilling::Outcome CPrescriptionBilling::WriteReceipt(CRecordsetLease &rs, const QString &prescriptionId,
                                                                 const QList<Line> &lines, const QString &patientName)
{
    // His row shared until the commit: a deletion waits for the receipt or refuses it.
    if (const auto refused = RefusalOf(LockPatientForSave(rs.Get(), m_receipt.GetClient()), Outcome::PatientGone, Outcome::Failed))
        return *refused;
    // Then the doctor it names: a replacement moving his receipts waits for this one.
    if (const auto refused = RefusalOf(LockWrittenWorkersForSave(rs.Get(), m_receipt, CReceiptRecord::WorkerColumns()),
                                       Outcome::WorkerGone, Outcome::Failed))
        return *refused;
    const std::optional<bool> unbilled = Unbilled(rs, prescriptionId);
    if (!unbilled)
        return Outcome::Failed;
    if (!*unbilled)
        return Outcome::NotBilled;
    if (!Store(rs.Get(), lines)
        || !rs.Execute(QStringLiteral("update prescription set receipt=%1 where id=%2")
                           .arg(SqlQuote(m_receipt.GetId()), SqlQuote(prescriptionId)))
        || !UpdateChargeTotal(rs.Get(), m_receipt.GetClient(), m_busSend)
        // The entry the numbering counts, in the transaction and under the lock.
        || !LogChargeChange(m_busSend, "新增", "收费单", m_receipt.GetId(),
                            ChargeNotices::ReceiptNote(m_busSend, patientName, m_receipt), NET_CHARGE_RECEIPT_ADDED, rs.Get()))
        return Outcome::Failed;
    return Outcome::Billed;
}

void CPrescriptionBilling::Announce(const QString &prescriptionId)
{
    AnnounceChargeChange(m_busSend, NET_CHARGE_PRESCRIPTION_BILLED,
                         ChargeNotices::Field(m_receipt.GetId(), NET_ID_FIELD_SIZE) + prescriptionId.toUtf8());
    AnnounceChargeChange(m_busSend, NET_CHARGE_RECEIPT_ADDED, ChargeNotices::ReceiptData(m_receipt));
}

// The prescription locked until the commit, and billed only while no
// receipt that stands names it: a second request, here or at another desk,
// finds the first one's receipt. The receipt is noted on the prescription
// in the same transaction.
std::optional<bool> CPrescriptionBilling::Unbilled(CRecordsetLease &rs, const QString &prescriptionId)
{
    const int found = rs.Query(QStringLiteral("select receipt from prescription where id=%1 FOR UPDATE").arg(SqlQuote(prescriptionId)));
    if (found <= 0)
        return found < 0 ? std::nullopt : std::optional<bool>(false);
    const QString receipt = rs.Field("receipt");
    if (receipt.isEmpty())
        return true;
    const int standing = rs.Query(QStringLiteral("select id from receipt where id=%1 and iscancel=0").arg(SqlQuote(receipt)));
    if (standing < 0)
        return std::nullopt;
    return standing == 0;
}

bool CPrescriptionBilling::Store(IDbRecordset *rs, const QList<Line> &lines)
{
    double sum = 0;
    CDetailRecord detail(rs);
    for (const Line &line : lines) {
        detail.Clear();
        detail.SetId(NewId());
        detail.SetReceipt(m_receipt.GetId());
        detail.SetName(line.name);
        detail.SetUnit(line.unit);
        detail.SetPrice(line.price);
        detail.SetQuantity(line.quantity);
        const double fee = line.price * line.quantity;
        detail.SetFee(fee);
        detail.SetRatio(kFullRatio);
        detail.SetDiscountFee(fee);
        detail.SetBBlock(kBlockPrescription);
        sum += fee;
        if (line.type == kPriceListItem) {
            // An item no longer in the price list keeps the columns' defaults.
            if (CStandardRecord *standard = m_module.Standards().FindStandard(line.resid)) {
                detail.SetCategory(m_module.Cache().GetTopCategoryId(standard->GetCategory()));
                detail.SetFinance2(standard->GetCategory());
                detail.SetAlias(standard->GetAlias());
            }
        } else {
            detail.SetCategory(QStringLiteral("0"));
            detail.SetFinance2(QStringLiteral("0"));
            detail.SetAlias(QString());
        }
        if (!detail.Insert())
            return false;
    }
    m_receipt.SetFeeTotal(sum);
    m_receipt.SetFeeNeed(sum);
    const std::optional<QString> number = m_module.Numbering().MakeReceiptNo(m_module.Parameters().code);
    if (!number)
        return false;
    m_receipt.SetFid(*number);
    m_receipt.SetIspayed(0);
    m_receipt.SetType(0);
    m_receipt.m_pRecordset = rs;
    const bool written = m_receipt.Insert();
    m_receipt.m_pRecordset = nullptr;
    return written;
}
