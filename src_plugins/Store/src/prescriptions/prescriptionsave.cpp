// The writing half of a prescription's save, in one transaction.
#include "prescriptionsave.h"

#include "patientlock.h"
#include "recordsetlease.h"
#include "savefailure.h"
#include "sqlquote.h"
#include "storenotice.h"
#include "storesavelock.h"
#include "systemtexts.h"
#include "logline.h"
#include "transactionguard.h"

#include <QMap>

#include <algorithm>
#include <optional>

namespace {

// Stores a prescription sheet as a header row, detail rows and, for lines of kind 2, linked use
// rows. Run checks the quantities, then does all writing and logging in one transaction on a copy
// of the sheet, and hands the copy back only on success. An empty id marks a header or line as
// new; the save fills it and sets the added flag, which the log lines and Announce then use to
// tell new from changed. Announce therefore belongs after a successful Run with the same sheet. A
// failed check leaves the item's name in the object for Message.
constexpr int kDoctorStoreLine = 2;
// Type of the use rows written here. CheckHoldings adds quantities of this type to what is used
// and subtracts those of type 2.
constexpr int kUsed = 1;
// As the line form checks a quantity against the holding.
constexpr double kPrescriptionSaveTolerance = 0.0001;

int PrescriptionSaveQuery(IDbRecordset *rs, const QString &sql) { return rs->Query(sql.toUtf8().constData()); }
bool PrescriptionSaveExec(IDbRecordset *rs, const QString &sql) { return rs->Execute(sql.toUtf8().constData()); }
QString PrescriptionSaveField(IDbRecordset *rs, const char *column) { return QString::fromUtf8(rs->GetField(column)); }
QString PrescriptionSaveNumber(double value) { return QString::number(value, 'f', 6); }

void PrescriptionSaveSend(PFN_BUS_SEND busSend, uint16_t code, const QString &id) { SendPrescriptionRecord(busSend, code, id); }

// Column list and quoted values of a line, in one order.
QStringList LineValues(const PRESCRIPTION_LINE &line, const QString &prescription)
{
    // Matched to kLineColumns purely by position: a value added, dropped or moved here needs the
    // same change there, or data lands in the wrong column.
    return {SqlQuote(prescription), SqlQuote(line.itemId), SqlQuote(line.name), SqlQuote(line.package),
            SqlQuote(line.size), SqlQuote(line.unit), PrescriptionSaveNumber(line.price), PrescriptionSaveNumber(line.quantity), SqlQuote(line.howUse),
            QString::number(line.kind), SqlQuote(line.batch), SqlQuote(line.validdate), SqlQuote(line.useId),
            SqlQuote(line.srcBatch), SqlQuote(line.producer), SqlQuote(line.regist), SqlQuote(line.licence)};
}
const QStringList kLineColumns = {"prescription", "resid", "name", "package", "size", "unit", "price", "quantity", "HowUse",
                                  "type", "batch", "validdate", "useid", "srcBatch", "producer", "regist", "licence"};

QStringList UseValues(const PRESCRIPTION_LINE &line, const PRESCRIPTION_SHEET &sheet)
{
    // Same positional pairing, with kUseColumns. The user is both receiver and operator;
    // CheckHoldings later finds these rows by receiver, so that one decides whose stock is
    // reduced.
    return {SqlQuote(line.itemId), SqlQuote(line.name), SqlQuote(line.size), SqlQuote(line.unit), SqlQuote(line.batch),
            SqlQuote(line.validdate), PrescriptionSaveNumber(line.quantity), SqlQuote(sheet.patient), SqlQuote(sheet.userId),
            SqlQuote(sheet.userId), QString::number(kUsed), SqlQuote(sheet.now)};
}
const QStringList kUseColumns = {"res", "name", "size", "unit", "batch", "validdate", "quantity", "patient", "receiver",
                                 "operator", "type", "date"};

// Pairs the lists by index for an update: columns doctor, note with values '7', 'x' give
// doctor='7',note='x'. The values must already be quoted and be at least as many as the columns.
QString Assignments(const QStringList &columns, const QStringList &values)
{
    QStringList pairs;
    for (int i = 0; i < columns.size(); ++i)
        pairs << columns[i] + QLatin1Char('=') + values[i];
    return pairs.join(QLatin1Char(','));
}

} // namespace

void SendPrescriptionRecord(PFN_BUS_SEND busSend, uint16_t code, const QString &id) { SendStoreRecord(busSend, code, id); }

// Ids are fetched before the insert, so a detail row can carry the id of a use row that is written
// after it.
QString CPrescriptionSave::NewId()
{
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    return id;
}

// The item name comes from the last check that failed, so ask the same object that ran the save.
// None and NoConnection give an empty text.
QString CPrescriptionSave::Message(Failure failure) const
{
    switch (failure) {
    case Failure::Billed:
        return QStringLiteral("该处方已生成收费单，不能再修改！");
    case Failure::BadQuantity:
        return QStringLiteral("“%1”的数量必须是大于零的数字！").arg(m_lineName);
    case Failure::OverHolding:
        return m_lineName + QLatin1Char('\n') + QStringLiteral("您填写的数量已大于当前库存量，请重新修改！");
    case Failure::PatientGone:
        return QString::fromUtf8(kPatientGoneText);
    case Failure::WorkerGone:
        return QString::fromUtf8(kWorkerGoneText);
    case Failure::Database:
        return SaveFailureText(m_busSend);
    default:
        return QString();
    }
}

CPrescriptionSave::Failure CPrescriptionSave::Run(PRESCRIPTION_SHEET &sheet)
{
    // Needs no database, so a bad quantity is refused before a connection or lock is taken.
    if (const Failure quantities = CheckQuantities(sheet); quantities != Failure::None)
        return quantities;
    CRecordsetLease lease(m_busSend);
    if (!lease)
        return Failure::NoConnection;
    // Lines from the prescriber's own store are checked against what he
    // holds under the stock saves' lock, taken before any row lock.
    const bool holdings = std::any_of(sheet.lines.cbegin(), sheet.lines.cend(),
                                      [](const PRESCRIPTION_LINE &line) { return line.kind == kDoctorStoreLine; });
    // Declared after the lease and outside the transaction: it lives until the transaction has
    // ended, and is destroyed before the recordset goes back, as locals go in reverse order.
    std::optional<CStoreSaveLock> lock;
    if (holdings) {
        lock.emplace(lease.Get());
        if (!lock->IsHeld())
            return Failure::Database;
    }
    // Written to a copy: a failed save leaves the sheet as it was, so a
    // retry inserts each new line once; a second run after a deadlock starts
    // from the sheet as given.
    PRESCRIPTION_SHEET written = sheet;
    const Failure failure = CTransactionGuard::RunFor<Failure>(lease.Get(), Failure::None, Failure::Database, [&] {
        // Write fills in ids as it goes. Without this reset, a second run would take a line
        // inserted and rolled back in the first for a stored one, and update a row that does not
        // exist.
        written = sheet;
        const Failure stored = Write(lease.Get(), written);
        // The log reads the ids and added flags that Write has just set, so it must follow it, and
        // on the copy. A log failure fails the whole save.
        if (stored == Failure::None && !LogSheet(lease.Get(), written))
            return Failure::Database;
        return stored;
    });
    if (failure == Failure::None)
        sheet = written;
    return failure;
}

// Locks are taken in the order patient, workers, header row, and the holdings are checked before
// any detail or use row is touched. On an early return the rows already written are left for the
// surrounding transaction to undo.
CPrescriptionSave::Failure CPrescriptionSave::Write(IDbRecordset *rs, PRESCRIPTION_SHEET &sheet)
{
    // His row shared until the commit: a deletion waits for this save or refuses it.
    if (!sheet.patient.isEmpty()) {
        if (const auto refused = RefusalOf(LockPatientForSave(rs, sheet.patient), Failure::PatientGone, Failure::Database))
            return *refused;
    }
    // The doctor, and the user whose own store the use rows draw on: a
    // replacement waits for this save or refuses it.
    QStringList workers{sheet.doctor};
    if (std::any_of(sheet.lines.cbegin(), sheet.lines.cend(), [](const PRESCRIPTION_LINE &line) { return line.kind == kDoctorStoreLine; }))
        workers << sheet.userId;
    if (const auto refused = RefusalOf(LockWorkersForSave(rs, workers), Failure::WorkerGone, Failure::Database))
        return *refused;
    const QStringList header = {SqlQuote(sheet.doctor), SqlQuote(sheet.date), SqlQuote(sheet.note), SqlQuote(sheet.patient)};
    const QStringList headerColumns = {"doctor", "date", "note", "patient"};
    // Must be decided before NewId fills the id, or each prescription would look stored.
    sheet.added = sheet.id.isEmpty();
    if (sheet.added) {
        sheet.id = NewId();
        if (!PrescriptionSaveExec(rs, QStringLiteral("insert into prescription(id,%1,receipt) values(%2,%3,'')")
                          .arg(headerColumns.join(QLatin1Char(',')), SqlQuote(sheet.id), header.join(QLatin1Char(',')))))
            return Failure::Database;
    } else {
        // A receipt made meanwhile on another desk freezes the prescription.
        if (PrescriptionSaveQuery(rs, QStringLiteral("select receipt from prescription where id=%1 for update").arg(SqlQuote(sheet.id))) <= 0)
            return Failure::Database;
        if (!PrescriptionSaveField(rs, "receipt").isEmpty())
            return Failure::Billed;
        if (!PrescriptionSaveExec(rs, QStringLiteral("update prescription set %1 where id=%2")
                          .arg(Assignments(headerColumns, header), SqlQuote(sheet.id))))
            return Failure::Database;
    }
    // At this point the use rows still show the state before this save, and new lines have no use
    // id yet, so only stored use rows are left out of the sum.
    if (const Failure held = CheckHoldings(rs, sheet); held != Failure::None)
        return held;

    for (PRESCRIPTION_LINE &line : sheet.lines) {
        line.added = line.lineId.isEmpty();
        if (line.added) {
            line.lineId = NewId();
            // Set before the values are built, so the detail row is inserted with its link to the
            // use row.
            if (line.kind == kDoctorStoreLine)
                line.useId = NewId();
        }
        const QStringList values = LineValues(line, sheet.id);
        const bool written = line.added
                                 ? PrescriptionSaveExec(rs, QStringLiteral("insert into prescription_detail(id,%1) values(%2,%3)")
                                                .arg(kLineColumns.join(QLatin1Char(',')), SqlQuote(line.lineId),
                                                     values.join(QLatin1Char(','))))
                                 : PrescriptionSaveExec(rs, QStringLiteral("update prescription_detail set %1 where id=%2")
                                                .arg(Assignments(kLineColumns, values), SqlQuote(line.lineId)));
        if (!written)
            return Failure::Database;
        // Lines of other kinds have no use row, and a stored line without a use id has none to
        // update.
        if (line.kind != kDoctorStoreLine || line.useId.isEmpty())
            continue;
        const QStringList use = UseValues(line, sheet);
        const bool used = line.added ? PrescriptionSaveExec(rs, QStringLiteral("insert into resuse(id,%1) values(%2,%3)")
                                                    .arg(kUseColumns.join(QLatin1Char(',')), SqlQuote(line.useId),
                                                         use.join(QLatin1Char(','))))
                                     : PrescriptionSaveExec(rs, QStringLiteral("update resuse set %1 where id=%2")
                                                    .arg(Assignments(kUseColumns, use), SqlQuote(line.useId)));
        if (!used)
            return Failure::Database;
    }

    for (const QString &lineId : sheet.removedLineIds) {
        const QString id = SqlQuote(lineId);
        // The use id has to be read before the detail row holding it is deleted. A line without
        // one matches nothing here and goes straight to its own deletion.
        if (sheet.useSmallStore
            && PrescriptionSaveQuery(rs, QStringLiteral("select useid from prescription_detail where id=%1 and useid!=''").arg(id)) > 0
            && !PrescriptionSaveExec(rs, QStringLiteral("delete from resuse where id=%1").arg(SqlQuote(PrescriptionSaveField(rs, "useid")))))
            return Failure::Database;
        if (!PrescriptionSaveExec(rs, QStringLiteral("delete from prescription_detail where id=%1").arg(id)))
            return Failure::Database;
    }
    return Failure::None;
}

// Every line needs a quantity that is a number above 0 (NaN: not a number).
CPrescriptionSave::Failure CPrescriptionSave::CheckQuantities(const PRESCRIPTION_SHEET &sheet)
{
    for (const PRESCRIPTION_LINE &line : sheet.lines) {
        if (!(line.quantity > 0)) {
            // Kept for Message; the check stops at the first bad line, so one item is named.
            m_lineName = line.name;
            return Failure::BadQuantity;
        }
    }
    return Failure::None;
}

// What the user received less returned, less used and plus uses undone, per
// item (and per batch where the line names one), against the sheet's lines.
// The use rows this save rewrites or deletes do not count as used.
CPrescriptionSave::Failure CPrescriptionSave::CheckHoldings(IDbRecordset *rs, const PRESCRIPTION_SHEET &sheet)
{
    // Example: received 30 and returned 5 leaves 25; used 18 with 2 undone makes 16, so 9 are
    // free. Two lines of 4 and 5 for the same item and batch pass, 4 and 6 are refused. If a
    // stored line on the sheet accounts for 6 of the 16, its use row is skipped and 15 are free
    // for the sheet's new quantities.
    QStringList rewritten;
    QMap<QPair<QString, QString>, double> needed;
    QMap<QPair<QString, QString>, QString> names;
    for (const PRESCRIPTION_LINE &line : sheet.lines) {
        if (line.kind != kDoctorStoreLine)
            continue;
        // Lines sharing item and batch are added up, so splitting a quantity over several lines
        // cannot pass the limit.
        needed[{line.itemId, line.batch}] += line.quantity;
        names.insert({line.itemId, line.batch}, line.name);
        if (!line.useId.isEmpty())
            rewritten << line.useId;
    }
    // Removed lines give their stock back only when Write will delete their use rows, hence the
    // same flag. The list must not be empty, as an empty in () is not valid SQL.
    if (sheet.useSmallStore && !sheet.removedLineIds.isEmpty()) {
        const int rows = PrescriptionSaveQuery(rs, QStringLiteral("select useid from prescription_detail where id in (%1) and useid!=''")
                                       .arg(SqlQuoteList(sheet.removedLineIds)));
        if (rows < 0)
            return Failure::Database;
        for (int row = 0; row < rows; ++row, rs->MoveNext())
            rewritten << PrescriptionSaveField(rs, "useid");
    }
    const QString user = SqlQuote(sheet.userId);
    const QString others = rewritten.isEmpty() ? QString() : QStringLiteral(" and id not in (%1)").arg(SqlQuoteList(rewritten));
    for (auto it = needed.cbegin(); it != needed.cend(); ++it) {
        const QString item = SqlQuote(it.key().first);
        const QString number = SqlQuote(it.key().second);
        // A line without a batch is measured against the item's stock over all batches.
        const bool anyBatch = it.key().second.isEmpty();
        // A sum without grouping returns one row even when nothing matches, so no row means a
        // failure. An empty sum is no number and becomes 0, which refuses the item unless undone
        // uses outweigh the used ones.
        if (PrescriptionSaveQuery(rs, QStringLiteral("select sum(if(a.type=2,a.quantity,-a.quantity)) as held from resInfo as a, store_sheet as b "
                                     "where a.sheet=b.id and b.patient='' and (a.type=2 or a.type=3) and a.receiver=%1 "
                                     "and a.res=%2 and a.section=''%3")
                          .arg(user, item, anyBatch ? QString() : QStringLiteral(" and a.batch=%1").arg(number)))
            <= 0)
            return Failure::Database;
        double held = PrescriptionSaveField(rs, "held").toDouble();
        if (PrescriptionSaveQuery(rs, QStringLiteral("select sum(if(type=1,quantity,-quantity)) as used from resuse where (type=1 or type=2) "
                                     "and receiver=%1 and res=%2 and section=''%3%4")
                          .arg(user, item, anyBatch ? QString() : QStringLiteral(" and batch=%1").arg(number), others))
            <= 0)
            return Failure::Database;
        held -= PrescriptionSaveField(rs, "used").toDouble();
        // The margin absorbs rounding in the sums: 0.1 + 0.2 against 0.3 held passes, 0.31 does
        // not.
        if (it.value() > held + kPrescriptionSaveTolerance) {
            m_lineName = names.value(it.key());
            return Failure::OverHolding;
        }
    }
    return Failure::None;
}

// Inside the save's transaction: the branch queue is made from the log.
bool CPrescriptionSave::LogSheet(IDbRecordset *rs, const PRESCRIPTION_SHEET &sheet)
{
    for (const PRESCRIPTION_LINE &line : sheet.lines) {
        // The quantity is logged with one decimal while the row keeps six: 2.04 is stored as
        // 2.040000 and logged as 2.0.
        const QString note = QStringLiteral("名称：%1, 品牌：%2, 规格：%3, 单位：%4\r\n数量：%5, 医生：%6")
                                 .arg(line.name, line.package, line.size, line.unit, QString::number(line.quantity, 'f', 1),
                                      sheet.doctorName);
        if (!WriteLogLine(m_busSend, rs, line.added ? "新增" : "修改", "处方明细", line.lineId, note,
                          line.added ? NET_PRESCRIPTION_ITEM_ADDED : NET_PRESCRIPTION_ITEM_CHANGED))
            return false;
    }
    return WriteLogLine(m_busSend, rs, sheet.added ? "新增" : "修改", "处方", sheet.id,
                        QStringLiteral("患者：%1,医生：%2").arg(sheet.patientName, sheet.doctorName),
                        sheet.added ? NET_PRESCRIPTION_ADDED : NET_PRESCRIPTION_CHANGED);
}

// Sends the lines first, then the removed lines, then the prescription itself. It relies on the
// added flags from Run: on a sheet not yet saved, new lines would go out as changed and with empty
// ids.
void CPrescriptionSave::Announce(const PRESCRIPTION_SHEET &sheet)
{
    for (const PRESCRIPTION_LINE &line : sheet.lines)
        PrescriptionSaveSend(m_busSend, line.added ? NET_PRESCRIPTION_ITEM_ADDED : NET_PRESCRIPTION_ITEM_CHANGED, line.lineId);
    for (const QString &lineId : sheet.removedLineIds)
        PrescriptionSaveSend(m_busSend, NET_PRESCRIPTION_ITEM_DELETED, lineId);
    const uint16_t code = sheet.added ? NET_PRESCRIPTION_ADDED : NET_PRESCRIPTION_CHANGED;
    PrescriptionSaveSend(m_busSend, code, sheet.id);
    // Sent in addition to the added or changed record, and after it.
    if (sheet.toBill)
        PrescriptionSaveSend(m_busSend, NET_PRESCRIPTION_TO_BILL, sheet.id);
}
