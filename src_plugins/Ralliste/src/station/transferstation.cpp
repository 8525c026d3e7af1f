// Nothing of a request's text is run: tables come from the registry, columns
// from its prototypes, conditions are rebuilt from captured values. Each
// copied page and each queue row is one transaction on the side written.
#include "transferstation.h"

#include "headofficefiles.h"
#include "refreshforms.h"
#include "stationregistry.h"
#include "syncpacket.h"
#include "syncrowcopy.h"
#include "synctasks.h"

#include "configxml.h"
#include "hostnow.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "tablerecord.h"
#include "trace.h"
#include "transactionguard.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtEndian>

#include <cstring>

namespace {

constexpr uint32_t kHeadOfficeRestore = 0x4000000;
constexpr int kChainHeadOfficeKind = 5;
// Queue rows of one table carried in one transaction at most.
constexpr qsizetype kCarriedTogether = 100;
const QByteArray kClearPasswordKey = QByteArrayLiteral("tessimorbase:clearpassword");   // organisation kind of a directory entry

QByteArray LeU16Bytes(uint16_t value)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
    return bytes;
}

// The NUL-ended texts of a request; nothing when the last one is cut.
std::optional<QList<QByteArray>> RequestTexts(const QByteArray &data, int count, int skipAfterSecond = 0)
{
    QList<QByteArray> texts;
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype nul = data.indexOf('\0', at);
        if (nul < 0)
            return std::nullopt;
        texts << data.mid(at, nul - at);
        at = nul + 1;
        if (i == 1)
            at += skipAfterSecond;
    }
    return texts;
}

const TABLE_DESC *DescByName(PFN_BUS_SEND busSend, const QByteArray &table)
{
    TABLE_DESC *desc = nullptr;
    BusSend<PM_TABLE_FIND_BY_NAME>(busSend, table.constData(), &desc);
    return desc && desc->record ? desc : nullptr;
}

const TABLE_DESC *DescByCode(PFN_BUS_SEND busSend, uint16_t code)
{
    TABLE_DESC *desc = nullptr;
    BusSend<PM_TABLE_FIND_BY_CODE>(busSend, code, &desc);
    return desc && desc->record ? desc : nullptr;
}

// A member card's figures are the sum of its operations: at the head office
// every branch's operation counts, never one branch's figures copied over
// another's operation. The card's row and an operation on it are written
// with the card in one transaction, the card row locked first, and the
// card's figures summed there by the card module.
struct CardFigures {
    const char *table;
    const char *cardColumn;
};
const CardFigures kCardFigures[] = {{"tessimorbase", "id"}, {"tessimoroper", "cardid"}};
const char *const kCardTable = "tessimorbase";

const CardFigures *CardFiguresOf(const TABLE_DESC &desc)
{
    for (const CardFigures &figures : kCardFigures) {
        if (desc.record->GetTableName().compare(QLatin1String(figures.table), Qt::CaseInsensitive) == 0)
            return &figures;
    }
    return nullptr;
}

// The picture's file and its drawing, keys of the head office's file store.
const char *const kPictureTable = "picture";
const QStringList kPictureFiles{QStringLiteral("Path"), QStringLiteral("graph")};

// Where the branch holds an id under several sections, only its own copy
// (section '') travels, never a stale copy over the owner's row.
void OwnCopiesOnly(SyncRowCopy::Rows &rows)
{
    const qsizetype sectionAt = rows.columns.indexOf(QStringLiteral("section"));
    if (sectionAt < 0)
        return;
    const QStringList keys = rows.Column(rows.key);
    const qsizetype keyAt = rows.columns.indexOf(rows.key);
    rows.values.removeIf([&](const QList<SyncRowCopy::Value> &row) {
        return !row[sectionAt].value_or(QString()).isEmpty() && keys.count(row[keyAt].value_or(QString())) > 1;
    });
}

void Refused(const char *request, const QString &why)
{
    Trace("Error:传输站未应答%s请求：%s", request, why.toUtf8().constData());
}

} // namespace

CTransferStation::CTransferStation(PFN_BUS_SEND busSend) : m_busSend(busSend) {}

CTransferStation::~CTransferStation()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread *thread : {&m_answerer, &m_carrier}) {
        if (thread->joinable())
            thread->join();
    }
    if (!m_id.isEmpty())
        StationRegistry::Withdraw(m_busSend, m_id);
}

bool CTransferStation::IsConfigured()
{
    QString value;
    return ReadConfigValue(QStringLiteral("Ralliste"), QStringLiteral("bTransfer"), value) && value == QLatin1String("true");
}

// Requests and carries each on a thread of their own: a long carry never
// keeps a requester waiting into its time-out.
void CTransferStation::Start(std::chrono::milliseconds interval)
{
    if (m_id.isEmpty())
        BusSend<PM_DB_NEW_ID>(m_busSend, 0, &m_id);
    if (!StationRegistry::Announce(m_busSend, m_id))
        Trace("Error:传输站无法登记（RallisteStation）");
    if (!m_answerer.joinable())
        m_answerer = std::thread([this] { Serve(m_requests, std::chrono::milliseconds::zero()); });
    if (!m_carrier.joinable())
        m_carrier = std::thread([this, interval] { Serve(m_carries, interval); });
}

void CTransferStation::Take(const NET_RECORD *record)
{
    if (!record || (record->flags & NET_FLAG_REPLY))
        return;
    std::deque<Job> *lane = nullptr;
    switch (NetEventCode(record->flags)) {
    case NET_SYNC_QUERY:
    case NET_SYNC_REFRESH:
    case NET_SYNC_PUSH:
    case NET_SYNC_PUSH_DATA:
    case NET_IMAGE_REFRESH:
        lane = &m_requests;
        break;
    case NET_SYNC_RESEND:
    case NET_SYNC_RETRY_FAILED:
        lane = &m_carries;
        break;
    default:
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        lane->push_back({record->flags, QByteArray(static_cast<const char *>(record->data), record->data ? record->len : 0)});
    }
    m_wake.notify_all();
}

// One lane's jobs in order; with an interval, the whole queue carried each
// time it passes without a job.
void CTransferStation::Serve(std::deque<Job> &lane, std::chrono::milliseconds interval)
{
    const bool carrying = interval > std::chrono::milliseconds::zero();
    auto nextCarry = std::chrono::steady_clock::now() + interval;
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const auto woken = [this, &lane] { return m_stopping || !lane.empty(); };
        if (carrying)
            m_wake.wait_until(lock, nextCarry, woken);
        else
            m_wake.wait(lock, woken);
        if (m_stopping)
            break;
        if (lane.empty()) {
            lock.unlock();
            StationRegistry::Announce(m_busSend, m_id);
            CarryQueue();
            lock.lock();
            nextCarry = std::chrono::steady_clock::now() + interval;
            continue;
        }
        const Job job = lane.front();
        lane.pop_front();
        lock.unlock();
        Handle(job);
        lock.lock();
    }
}

void CTransferStation::Handle(const Job &job)
{
    const uint16_t code = NetEventCode(job.flags);
    if (code == NET_SYNC_RETRY_FAILED) {
        CarryQueue(QString(), 0, true);
        return;
    }
    if (code == NET_SYNC_RESEND) {
        if (job.data.size() > 4) {
            const int32_t token = static_cast<int32_t>(qFromLittleEndian<quint32>(job.data.constData()));
            CarryQueue(QString::fromUtf8(job.data.mid(4)), token, true);
        }
        return;
    }
    const std::optional<QByteArray> reply = Answer(job.flags, job.data);
    if (!reply)
        return;
    NET_RECORD record{NET_FLAG_REPLY | code, reply->constData(), static_cast<uint32_t>(reply->size())};
    BusSend<PM_NET_SEND>(m_busSend, &record, 0);
}

QString CTransferStation::LocalDomain()
{
    QString domain;
    BusSend<PM_SETTING_GET>(m_busSend, "LocalDomainID", &domain);
    return domain;
}

// The directory's chain head office, else a plain name: never '', which is
// the branch's own.
QString CTransferStation::HeadOfficeSection()
{
    DOMAIN_LIST *domains = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(m_busSend, 0, &domains);
    if (domains) {
        for (const DOMAIN_ITEM *item : *domains) {
            if (item && (item->kind >> 16) == kChainHeadOfficeKind && !item->id.isEmpty())
                return item->id;
        }
    }
    return QStringLiteral("总部");
}

SyncRowCopy::Sections CTransferStation::FromHeadOffice(bool baseData)
{
    return SyncRowCopy::Sections::FromHeadOffice(LocalDomain(), HeadOfficeSection(), baseData);
}

// A branch's station answers its desks' requests from the head office; the
// head office's station carries its desks' pushes and restores into the
// branch databases it is given.
std::optional<QByteArray> CTransferStation::Answer(uint32_t flags, const QByteArray &data)
{
    const uint16_t code = NetEventCode(flags);
    const bool fromHeadOffice = code == NET_SYNC_PUSH || (code == NET_SYNC_PUSH_DATA && (flags & kHeadOfficeRestore));
    if (fromHeadOffice != IsHeadOffice()) {
        Refused("同步", fromHeadOffice ? QStringLiteral("总部的推送不由分店应答") : QStringLiteral("分店的请求不由总部应答"));
        return std::nullopt;
    }
    switch (code) {
    case NET_SYNC_QUERY:
        return AnswerQuery(data);
    case NET_SYNC_REFRESH:
        return AnswerRefresh(data);
    case NET_SYNC_PUSH_DATA:
        return AnswerRestore(flags, data);
    case NET_IMAGE_REFRESH:
        return AnswerPictures(data);
    case NET_SYNC_PUSH:
        return AnswerPush(data);
    default:
        return std::nullopt;
    }
}

bool CTransferStation::IsHeadOffice()
{
    int32_t headOffice = 0;
    BusSend<PM_SETTING_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    return headOffice == 1;
}

QString CTransferStation::BranchConnection(const QString &branch)
{
    return QStringLiteral("Ralliste/Branch_%1").arg(branch);
}

bool CTransferStation::IsBranchSetUp(const QString &branch)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    QString database;
    return name.match(branch).hasMatch() && ReadConfigValue(BranchConnection(branch), QStringLiteral("dbname"), database);
}

// Rows of `desc` meeting condition, with their details, from one database
// into the other (a connection's name, or "" for this desk's own); false on
// any failure. With `page`, that page of kRestorePage rows by id, and *more
// set when another follows.
bool CTransferStation::CopyRows(const QString &from, const QString &to, const TABLE_DESC &desc, const QString &condition,
                                const SyncRowCopy::Sections &sections, int page, bool *more,
                                std::optional<SyncRowCopy::Rows> *copied, const Localise &localise)
{
    const QByteArray fromName = from.toUtf8();
    const QByteArray toName = to.toUtf8();
    CRecordsetLease source = from.isEmpty() ? CRecordsetLease(m_busSend) : CRecordsetLease(m_busSend, fromName.constData());
    CRecordsetLease target = to.isEmpty() ? CRecordsetLease(m_busSend) : CRecordsetLease(m_busSend, toName.constData());
    if (!source || !target)
        return false;
    const QString tail = page > 0 ? QStringLiteral("order by id limit %1 offset %2").arg(kRestorePage + 1).arg(qint64(page - 1) * kRestorePage)
                                  : QString();
    std::optional<SyncRowCopy::Rows> rows = SyncRowCopy::Read(source.Get(), *desc.record, condition, tail);
    if (rows && more) {
        *more = rows->values.size() > kRestorePage;
        if (*more)
            rows->values.removeLast();
    }
    if (rows && localise)
        localise(target.Get(), *rows);
    const std::optional<SyncRowCopy::Rows> details = rows ? SyncRowCopy::ReadDetails(source.Get(), desc, *rows) : std::nullopt;
    if (!rows || !details || !SyncRowCopy::WriteWithDetails(target.Get(), *rows, details, sections))
        return false;
    if (copied)
        *copied = std::move(rows);
    return true;
}

// The head office's rows of the patient from other branches, with their details.
std::optional<QByteArray> CTransferStation::AnswerQuery(const QByteArray &data)
{
    if (data.size() < SyncPacket::kQueryLength || !std::memchr(data.constData(), '\0', SyncPacket::kQueryKeyField)) {
        Refused("查询", QStringLiteral("记录不完整"));
        return std::nullopt;
    }
    const QString key = QString::fromUtf8(data.constData());
    const uint16_t kind = qFromLittleEndian<quint16>(data.constData() + SyncPacket::kQueryKeyField);
    const TABLE_DESC *desc = DescByCode(m_busSend, kind);
    if (!desc || !desc->patientColumn || !*desc->patientColumn) {
        Refused("查询", QStringLiteral("未知的数据类型%1").arg(kind));
        return std::nullopt;
    }
    const QString condition = QStringLiteral("`%1`=%2 and section<>%3")
                                  .arg(QString::fromUtf8(desc->patientColumn), SqlQuote(key), SqlQuote(LocalDomain()));
    if (!CopyRows(QString::fromLatin1(kHeadOfficeConnection), QString(), *desc, condition, FromHeadOffice(false))) {
        Refused("查询", QStringLiteral("复制%1失败").arg(desc->record->GetTableName()));
        return std::nullopt;
    }
    return data.left(SyncPacket::kQueryLength) + LeU16Bytes(1);
}

// The patient's pictures of other branches: their rows copied (with their
// files where the head office's service is set), each new one
// announced as added, then the patient's id as the answer. The ids the
// requester shows already follow the patient's at byte 34.
std::optional<QByteArray> CTransferStation::AnswerPictures(const QByteArray &data)
{
    const QByteArray patient = data.left(data.indexOf('\0') < 0 ? data.size() : data.indexOf('\0'));
    const TABLE_DESC *desc = DescByName(m_busSend, kPictureTable);
    if (patient.isEmpty() || !desc) {
        Refused("影像", QStringLiteral("记录不完整或未注册影像表"));
        return std::nullopt;
    }
    QByteArray shownList = data.size() > NET_ID_FIELD_SIZE ? data.mid(NET_ID_FIELD_SIZE) : QByteArray();
    shownList.truncate(shownList.indexOf('\0') < 0 ? shownList.size() : shownList.indexOf('\0'));
    QStringList shown;
    for (const QByteArray &id : shownList.split(','))
        shown << QString::fromUtf8(id.trimmed()).remove(QLatin1Char('\''));
    const QString condition =
        QStringLiteral("owner=%1 and section<>%2").arg(SqlQuote(QString::fromUtf8(patient)), SqlQuote(LocalDomain()));
    // Where the head office keeps its files in a service of its own, each
    // row comes with its files or not at all.
    Localise localise;
    if (const std::optional<CHeadOfficeFiles> files = CHeadOfficeFiles::Configured(m_busSend)) {
        localise = [files, desc](IDbRecordset *target, SyncRowCopy::Rows &rows) {
            const QStringList leftOut = files->Localise(target, *desc->record, rows, kPictureFiles);
            if (!leftOut.isEmpty())
                Refused("影像", QStringLiteral("未能取得文件的影像：%1").arg(leftOut.join(QLatin1Char(','))));
        };
    }
    std::optional<SyncRowCopy::Rows> rows;
    if (!CopyRows(QString::fromLatin1(kHeadOfficeConnection), QString(), *desc, condition, FromHeadOffice(false), 0, nullptr,
                  &rows, localise)) {
        Refused("影像", QStringLiteral("复制影像记录失败"));
        return std::nullopt;
    }
    for (const QString &id : rows->Column(rows->key)) {
        if (shown.contains(id))
            continue;
        QByteArray added = id.toUtf8().left(NET_ID_FIELD_SIZE - 1);
        added.append(QByteArray(NET_ID_FIELD_SIZE - added.size(), '\0'));
        added.append(patient.left(NET_ID_FIELD_SIZE - 1));
        NET_RECORD record{NET_IMAGE_ADDED, added.constData(), static_cast<uint32_t>(added.size())};
        BusSend<PM_NET_SEND>(m_busSend, &record, 0);
    }
    return patient;
}

// A statement of a known form on a registered table, or nothing (traced).
std::optional<QString> CTransferStation::KnownCondition(const char *request, const TABLE_DESC *desc, const QByteArray &table,
                                                        const QByteArray &where)
{
    const std::optional<QString> condition =
        desc ? CRefreshForms::Condition(desc->record->GetTableName(), QString::fromUtf8(where)) : std::nullopt;
    if (!condition)
        Refused(request, QStringLiteral("不认识的表或语句：%1").arg(QString::fromUtf8(table)));
    return condition;
}

std::optional<QByteArray> CTransferStation::AnswerRefresh(const QByteArray &data)
{
    const std::optional<QList<QByteArray>> texts = RequestTexts(data, 3);
    if (!texts) {
        Refused("刷新", QStringLiteral("记录不完整"));
        return std::nullopt;
    }
    if (texts->at(1) == kClearPasswordKey)
        return AnswerClearPassword(texts->at(0), QString::fromUtf8(texts->at(2)));
    const TABLE_DESC *desc = DescByName(m_busSend, texts->at(1));
    const std::optional<QString> condition = KnownCondition("刷新", desc, texts->at(1), texts->at(2));
    if (!condition)
        return std::nullopt;
    const bool baseData = (desc->flags & TABLE_FLAG_BASIC) != 0;
    if (!CopyRows(QString::fromLatin1(kHeadOfficeConnection), QString(), *desc, *condition, FromHeadOffice(baseData))) {
        Refused("刷新", QStringLiteral("复制%1失败").arg(QString::fromUtf8(texts->at(1))));
        return std::nullopt;
    }
    return texts->at(0) + '\0' + LeU16Bytes(1);
}

// The head office's rows into a branch's database, as the branch's refresh
// of base data would write them there: 1 done, 0 at once for a branch whose
// database this station is not given.
std::optional<QByteArray> CTransferStation::AnswerPush(const QByteArray &data)
{
    const std::optional<QList<QByteArray>> texts = RequestTexts(data, 4);
    if (!texts) {
        Refused("推送", QStringLiteral("记录不完整"));
        return std::nullopt;
    }
    const QString branch = QString::fromUtf8(texts->at(3));
    if (!IsBranchSetUp(branch)) {
        Refused("推送", QStringLiteral("未设置门店%1的数据库（%2）").arg(branch, BranchConnection(branch)));
        return texts->at(0) + '\0' + LeU16Bytes(0);
    }
    const TABLE_DESC *desc = DescByName(m_busSend, texts->at(1));
    const std::optional<QString> condition = KnownCondition("推送", desc, texts->at(1), texts->at(2));
    if (!condition)
        return std::nullopt;
    const SyncRowCopy::Sections sections = SyncRowCopy::Sections::FromHeadOffice(branch, HeadOfficeSection(), true);
    if (!CopyRows(QString(), BranchConnection(branch), *desc, *condition, sections)) {
        Refused("推送", QStringLiteral("复制%1失败").arg(QString::fromUtf8(texts->at(1))));
        return std::nullopt;
    }
    return texts->at(0) + '\0' + LeU16Bytes(1);
}

// The member card's password emptied at the head office by a statement of
// the station's own; only the card's id travels. 0 when there is no such card.
std::optional<QByteArray> CTransferStation::AnswerClearPassword(const QByteArray &requestId, const QString &cardId)
{
    CRecordsetLease head(m_busSend, kHeadOfficeConnection);
    if (!head || cardId.isEmpty()) {
        Refused("密码清空", QStringLiteral("无法连接总部数据库"));
        return std::nullopt;
    }
    CTransactionGuard transaction(head.Get());
    const int found = transaction.IsOpen()
                          ? head.Query(QStringLiteral("select id from tessimorbase where id=%1 FOR UPDATE").arg(SqlQuote(cardId)))
                          : -1;
    const bool cleared =
        found > 0 && head.Execute(QStringLiteral("update tessimorbase set password='' where id=%1").arg(SqlQuote(cardId)))
        && transaction.Commit();
    if (found < 0 || (found > 0 && !cleared)) {
        Refused("密码清空", QStringLiteral("总部数据库语句失败"));
        return std::nullopt;
    }
    return requestId + '\0' + LeU16Bytes(cleared ? 1 : 0);
}

// A page of a branch's rows kept at the head office, back into the branch as
// its own (section ''): 2 while more follow, then 1. A branch's station
// restores only its own branch; the head office's, a branch it is given the
// database of, and answers 0 at once for another.
std::optional<QByteArray> CTransferStation::AnswerRestore(uint32_t flags, const QByteArray &data)
{
    const std::optional<QList<QByteArray>> head2 = RequestTexts(data, 2);
    if (!head2) {
        Refused("数据恢复", QStringLiteral("记录不完整"));
        return std::nullopt;
    }
    const qsizetype valueAt = head2->at(0).size() + head2->at(1).size() + 2;
    const std::optional<QList<QByteArray>> texts = RequestTexts(data, 3, 4);
    if (!texts || data.size() < valueAt + 4) {
        Refused("数据恢复", QStringLiteral("记录不完整"));
        return std::nullopt;
    }
    const int page = static_cast<int32_t>(qFromLittleEndian<quint32>(data.constData() + valueAt));
    const TABLE_DESC *desc = DescByName(m_busSend, texts->at(1));
    const QString branch = QString::fromUtf8(texts->at(2));
    if (!desc || page < 1 || branch.isEmpty()) {
        Refused("数据恢复", QStringLiteral("不认识的表或页：%1").arg(QString::fromUtf8(texts->at(1))));
        return std::nullopt;
    }
    const bool atHeadOffice = (flags & kHeadOfficeRestore) != 0;
    if (atHeadOffice && !IsBranchSetUp(branch)) {
        Refused("数据恢复", QStringLiteral("未设置门店%1的数据库（%2）").arg(branch, BranchConnection(branch)));
        return texts->at(0) + '\0' + LeU16Bytes(0);
    }
    // Another branch's rows would come back as this branch's own.
    if (!atHeadOffice && branch != LocalDomain()) {
        Refused("数据恢复", QStringLiteral("不是本门店的数据：%1").arg(branch));
        return std::nullopt;
    }
    bool more = false;
    if (!CopyRows(atHeadOffice ? QString() : QString::fromLatin1(kHeadOfficeConnection),
                  atHeadOffice ? BranchConnection(branch) : QString(), *desc,
                  QStringLiteral("section=%1").arg(SqlQuote(branch)), SyncRowCopy::Sections::Fixed(QString()), page, &more)) {
        Refused("数据恢复", QStringLiteral("复制%1失败").arg(QString::fromUtf8(texts->at(1))));
        return std::nullopt;
    }
    return texts->at(0) + '\0' + LeU16Bytes(more ? 2 : 1);
}

int CTransferStation::CarryQueue(const QString &onlyAppId, int onlyCode, bool givenUp)
{
    // The head office's station has no head office to carry to.
    if (IsHeadOffice())
        return 0;
    // Changes reach the queue without anyone pressing "由日志生成传送任务".
    SyncTasks::FromLog(m_busSend, false);
    CRecordsetLease branch(m_busSend);
    if (!branch)
        return 0;
    CRecordsetLease head(m_busSend, kHeadOfficeConnection);
    QString sql = QStringLiteral("select id,appId,token,count,changes,missing from Ralliste where bOK=0");
    if (!onlyAppId.isEmpty())
        sql += QStringLiteral(" and appId=%1 and token=%2").arg(SqlQuote(onlyAppId)).arg(onlyCode);
    if (!givenUp)
        sql += QStringLiteral(" and missing<%1").arg(kMissingPasses);
    QList<QueueRow> queue;
    if (branch.Query(sql + QStringLiteral(" order by id")) > 0) {
        for (; !branch->IsEOF(); branch->MoveNext())
            queue << QueueRow{branch.Field("id").toLongLong(), branch.Field("appId"), branch.Field("token").toInt(),
                              branch.Field("count").toInt(), branch.Field("changes").toInt(), branch.Field("missing").toInt()};
    }
    const QString domain = LocalDomain();
    int carried = 0;
    for (qsizetype at = 0; at < queue.size();) {
        const qsizetype together = head ? CarriedTogether(queue, at) : 1;
        const QList<QueueRow> rows = queue.mid(at, together);
        at += together;
        if (together > 1 && CarryTogether(branch, head, rows, domain)) {
            for (const QueueRow &row : rows)
                carried += Settle(branch, row, Carry::Written, QString()) ? 1 : 0;
            continue;
        }
        for (const QueueRow &row : rows)
            carried += CarryOne(branch, head, row, domain) ? 1 : 0;
    }
    return carried;
}

// One queue row carried and settled; false when it is not marked done.
bool CTransferStation::CarryOne(CRecordsetLease &branch, CRecordsetLease &head, const QueueRow &row, const QString &domain)
{
    SyncRowCopy::ClearFailure();
    const Carry carry = head ? CarryRow(branch, head, row.appId, row.token, domain) : Carry::Failed;
    const QString why = carry == Carry::Missing ? QStringLiteral("本店读不到该记录（%1次）").arg(row.missing + 1)
                        : carry != Carry::Failed ? QString()
                        : !head                  ? QStringLiteral("无法连接总部数据库")
                        : SyncRowCopy::LastFailure().isEmpty() ? QStringLiteral("传送失败")
                                                               : SyncRowCopy::LastFailure();
    const bool done = Settle(branch, row, carry, why);
    const QByteArray appId = row.appId.toUtf8();
    if (carry == Carry::Failed)
        Trace("Error:传输站未能传送%s(%d)，第%d次：%s", appId.constData(), row.token, row.count + 1,
              why.toUtf8().constData());
    else if (carry == Carry::Missing && row.missing + 1 >= kMissingPasses)
        Trace("Error:传输站放弃传送%s(%d)：%d次未在本店读到该记录", appId.constData(), row.token, row.missing + 1);
    else if (carry == Carry::Missing)
        Trace("传输站暂不传送%s(%d)：本店尚无该记录", appId.constData(), row.token);
    return done;
}

// How many queue rows from `from` on are adds or changes of one table whose
// summaries are kept (its receipts a day at a time), to be carried together.
qsizetype CTransferStation::CarriedTogether(const QList<QueueRow> &queue, qsizetype from)
{
    const int code = queue[from].token;
    const TABLE_DESC *desc = DescByCode(m_busSend, static_cast<uint16_t>(code));
    if (!desc || !desc->keptSummaries || code == desc->deleteCode || CardFiguresOf(*desc))
        return 1;
    qsizetype count = 1;
    while (count < kCarriedTogether && from + count < queue.size() && queue[from + count].token == code)
        ++count;
    return count;
}

// Rows of one table written at the head office in one transaction that
// keeps their summaries set-wise: through the triggers, a receipt a
// transaction, a day's carry took over twice its rows' time. False, with
// nothing written, when a row cannot be read or the write fails: each row
// then goes on its own and is told on its own.
bool CTransferStation::CarryTogether(CRecordsetLease &branch, CRecordsetLease &head, const QList<QueueRow> &queued,
                                     const QString &domain)
{
    const TABLE_DESC *desc = DescByCode(m_busSend, static_cast<uint16_t>(queued.front().token));
    QStringList keys;
    for (const QueueRow &row : queued)
        keys << row.appId;
    keys.removeDuplicates();
    std::optional<SyncRowCopy::Rows> rows = SyncRowCopy::Read(
        branch.Get(), *desc->record, QStringLiteral("`%1` IN(%2)").arg(desc->record->GetKeyName(), SqlQuoteList(keys)));
    if (!rows)
        return false;
    QStringList read = rows->Column(rows->key);
    read.removeDuplicates();
    if (read.size() < keys.size())
        return false;
    OwnCopiesOnly(*rows);
    const std::optional<SyncRowCopy::Rows> details = SyncRowCopy::ReadDetails(branch.Get(), *desc, *rows);
    return details
           && SyncRowCopy::WriteWithDetailsSetWise(head.Get(), *rows, details,
                                                   SyncRowCopy::Sections::ToHeadOffice(domain, HeadOfficeSection()),
                                                   *desc->keptSummaries);
}

// A change queued while the row was carried raised its counter: the row
// waits for the next carry. A failure's words stay on the row for the view
// "数据同步" until a carry gets through. False when it is not marked done.
bool CTransferStation::Settle(CRecordsetLease &branch, const QueueRow &row, Carry carry, const QString &why)
{
    CTransactionGuard transaction(branch.Get());
    if (!transaction.IsOpen()
        || branch.Query(QStringLiteral("select changes from Ralliste where id=%1 FOR UPDATE").arg(row.id)) <= 0)
        return false;
    const bool carried = carry == Carry::Written || carry == Carry::Deleted;
    const bool done = carried && branch.Field("changes").toInt() == row.changes;
    const QString now = HostNow(m_busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString marks = done ? QStringLiteral("bOK=1,") : carry == Carry::Missing ? QStringLiteral("missing=missing+1,") : QString();
    return branch.Execute(QStringLiteral("update Ralliste set %1time=%2,count=count+1,error=%3 where id=%4")
                              .arg(marks, SqlQuote(now), SqlQuote(why.left(kErrorLength)))
                              .arg(row.id))
           && transaction.Commit() && done;
}

// The row's delete is queued too: an add or change with no row to read was
// overtaken by it, not lost.
bool CTransferStation::DeleteQueued(CRecordsetLease &branch, const QString &appId, const TABLE_DESC &desc)
{
    return desc.deleteCode != 0
           && branch.Query(QStringLiteral("select id from Ralliste where appId=%1 and token=%2").arg(SqlQuote(appId)).arg(desc.deleteCode)) > 0;
}

// An add or a change writes the branch's row with its details; a delete
// removes the head office's row of this branch.
CTransferStation::Carry CTransferStation::CarryRow(CRecordsetLease &branch, CRecordsetLease &head, const QString &appId,
                                                   int code, const QString &domain)
{
    const TABLE_DESC *desc = DescByCode(m_busSend, static_cast<uint16_t>(code));
    if (!desc || domain.isEmpty())
        return Carry::Failed;
    if (code == desc->deleteCode)
        return SyncRowCopy::Delete(head.Get(), *desc, appId, domain) ? Carry::Written : Carry::Failed;
    std::optional<SyncRowCopy::Rows> rows = SyncRowCopy::Read(
        branch.Get(), *desc->record, QStringLiteral("`%1`=%2").arg(desc->record->GetKeyName(), SqlQuote(appId)));
    // Nothing read is nothing carried: the save that queued it may not have
    // committed yet.
    if (rows && rows->values.isEmpty())
        return DeleteQueued(branch, appId, *desc) ? Carry::Deleted : Carry::Missing;
    // A copy of another's row changed here (a head-office member card
    // charged here) goes back under its owner's section.
    if (rows)
        OwnCopiesOnly(*rows);
    const std::optional<SyncRowCopy::Rows> details = rows ? SyncRowCopy::ReadDetails(branch.Get(), *desc, *rows) : std::nullopt;
    if (!rows || !details)
        return Carry::Failed;
    // A picture's files go ahead of its row where the head office keeps them apart.
    if (desc->record->GetTableName().compare(QLatin1String(kPictureTable), Qt::CaseInsensitive) == 0) {
        const std::optional<CHeadOfficeFiles> files = CHeadOfficeFiles::Configured(m_busSend);
        if (files && !files->ToHeadOffice(branch.Get(), *rows, kPictureFiles))
            return Carry::Failed;
    }
    const SyncRowCopy::Sections sections = SyncRowCopy::Sections::ToHeadOffice(domain, HeadOfficeSection());
    if (const CardFigures *figures = CardFiguresOf(*desc))
        return CarryCard(branch, head, *rows, *details, QString::fromLatin1(figures->cardColumn), sections);
    return SyncRowCopy::WriteWithDetails(head.Get(), *rows, details, sections) ? Carry::Written : Carry::Failed;
}

// Rows of a card or of its operations with the branch's cards they name, in
// one transaction at the head office: the cards' rows locked first, the rows
// written, then each card's figures summed from its operations there.
CTransferStation::Carry CTransferStation::CarryCard(CRecordsetLease &branch, CRecordsetLease &head, const SyncRowCopy::Rows &rows,
                                                    const SyncRowCopy::Rows &details, const QString &cardColumn,
                                                    const SyncRowCopy::Sections &sections)
{
    QStringList cards = rows.Column(cardColumn);
    cards.removeAll(QString());
    cards.removeDuplicates();
    const TABLE_DESC *cardDesc = DescByName(m_busSend, kCardTable);
    if (!cardDesc)
        return Carry::Failed;
    const bool ofCards = rows.table.compare(cardDesc->record->GetTableName(), Qt::CaseInsensitive) == 0;
    std::optional<SyncRowCopy::Rows> cardRows;
    std::optional<SyncRowCopy::Rows> cardDetails;
    if (!ofCards && !cards.isEmpty()) {
        cardRows = SyncRowCopy::Read(branch.Get(), *cardDesc->record,
                                     QStringLiteral("`%1` IN(%2)").arg(cardDesc->record->GetKeyName(), SqlQuoteList(cards)));
        if (!cardRows)
            return Carry::Failed;
        if (cardRows->values.size() < cards.size())
            return Carry::Missing;
        cardDetails = SyncRowCopy::ReadDetails(branch.Get(), *cardDesc, *cardRows);
        if (!cardDetails)
            return Carry::Failed;
    }
    CTransactionGuard transaction(head.Get());
    if (!transaction.IsOpen()
        || (!cards.isEmpty()
            && head.Query(QStringLiteral("select id from %1 where `%2` IN(%3) FOR UPDATE")
                              .arg(cardDesc->record->GetTableName(), cardDesc->record->GetKeyName(), SqlQuoteList(cards)))
                   < 0)
        || !SyncRowCopy::WriteWithDetailsIn(head.Get(), rows, details, sections)
        || (cardRows && !SyncRowCopy::WriteWithDetailsIn(head.Get(), *cardRows, cardDetails, sections)))
        return Carry::Failed;
    for (const QString &card : cards) {
        const CARD_FIGURES_SUM sum{head.Get(), card};
        int32_t summed = 0;
        BusSend<PM_CARD_SUM_FIGURES>(m_busSend, &sum, &summed);
        if (summed != 1) {
            Trace("Error:传输站未能在总部按操作记录重算会员卡%s的余额", card.toUtf8().constData());
            return Carry::Failed;
        }
    }
    return transaction.Commit() ? Carry::Written : Carry::Failed;
}
