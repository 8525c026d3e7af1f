// The transfer station: the one workstation of a site (Config.xml
// Ralliste/bTransfer "true") that serves the chain's synchronisation. At a
// branch it answers the desks' requests from the head-office database (the
// named connection Ralliste/HeadOffice) and carries the branch's transfer
// queue there, the tasks made from the operation log first; pictures come
// and go with their files where the head office's attachment service is set
// (CHeadOfficeFiles). At the head office it carries the desks' pushes and
// restores into the branch databases it is given (the named connections
// Ralliste/Branch_<branch id>).
//
// Request records go to a thread of their own, carries to another. A success
// is answered with result 1 (a restore page with 2 while more follow); a
// head-office push or restore for a branch the station is not given gets 0
// at once; any other refusal or failure gets no answer and a trace line, so
// the requester shows its own time-out. The queue is carried every minute,
// on NET_SYNC_RETRY_FAILED, and one row on NET_SYNC_RESEND. An add or change
// whose row cannot be read yet (its save not committed) waits for the next
// carry; after kMissingPasses such carries the minute's carry stops trying it
// (a trace line says so), the two requests still do. A carry that fails
// leaves the server's words on the queue row (one that found no row, how
// often), which the view shows; the next that gets through clears them. From its start
// to its end the station keeps its row in the station registry fresh.
#pragma once

#include "bus.h"
#include "syncrowcopy.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class CRecordsetLease;

class CTransferStation {
public:
    static constexpr int kRestorePage = 500;
    static constexpr int kMissingPasses = 10;
    static constexpr int kErrorLength = 255;   // the queue's error column
    static constexpr const char *kHeadOfficeConnection = "Ralliste/HeadOffice";

    explicit CTransferStation(PFN_BUS_SEND busSend);
    ~CTransferStation();   // ends the threads
    CTransferStation(const CTransferStation &) = delete;
    CTransferStation &operator=(const CTransferStation &) = delete;

    static bool IsConfigured();
    // Starts the threads and the minute of carrying.
    void Start(std::chrono::milliseconds interval = std::chrono::minutes(1));
    // A request record seen on the bus, copied for the worker.
    void Take(const NET_RECORD *record);

    // The work itself, on the calling thread (the station's, or a test's).
    // The reply's data, or nothing when the request is refused or failed.
    std::optional<QByteArray> Answer(uint32_t flags, const QByteArray &data);
    // Rows with bOK 0, or only that record and code; the number carried.
    // givenUp: also the tasks whose row was missing kMissingPasses times.
    int CarryQueue(const QString &onlyAppId = QString(), int onlyCode = 0, bool givenUp = false);

private:
    // Rows read, rewritten before they are written (the pictures' files).
    using Localise = std::function<void(IDbRecordset *target, SyncRowCopy::Rows &rows)>;
    struct Job {
        uint32_t flags;
        QByteArray data;
    };
    struct QueueRow {
        qint64 id;
        QString appId;
        int token;
        int count;
        int changes;
        int missing;
    };
    // Deleted: the row is gone and its delete travels as a task of its own.
    enum class Carry { Written, Failed, Missing, Deleted };
    void Serve(std::deque<Job> &lane, std::chrono::milliseconds interval);
    void Handle(const Job &job);
    std::optional<QByteArray> AnswerQuery(const QByteArray &data);
    std::optional<QByteArray> AnswerRefresh(const QByteArray &data);
    std::optional<QByteArray> AnswerPictures(const QByteArray &data);
    std::optional<QByteArray> AnswerPush(const QByteArray &data);
    std::optional<QString> KnownCondition(const char *request, const TABLE_DESC *desc, const QByteArray &table,
                                          const QByteArray &where);
    bool CopyRows(const QString &from, const QString &to, const TABLE_DESC &desc, const QString &condition,
                  const SyncRowCopy::Sections &sections, int page = 0, bool *more = nullptr,
                  std::optional<SyncRowCopy::Rows> *copied = nullptr, const Localise &localise = {});
    bool IsHeadOffice();
    static QString BranchConnection(const QString &branch);
    static bool IsBranchSetUp(const QString &branch);
    std::optional<QByteArray> AnswerClearPassword(const QByteArray &requestId, const QString &cardId);
    std::optional<QByteArray> AnswerRestore(uint32_t flags, const QByteArray &data);
    bool Settle(CRecordsetLease &branch, const QueueRow &row, Carry carry, const QString &why);
    bool CarryOne(CRecordsetLease &branch, CRecordsetLease &head, const QueueRow &row, const QString &domain);
    qsizetype CarriedTogether(const QList<QueueRow> &queue, qsizetype from);
    bool CarryTogether(CRecordsetLease &branch, CRecordsetLease &head, const QList<QueueRow> &rows, const QString &domain);
    Carry CarryRow(CRecordsetLease &branch, CRecordsetLease &head, const QString &appId, int code, const QString &domain);
    Carry CarryCard(CRecordsetLease &branch, CRecordsetLease &head, const SyncRowCopy::Rows &rows, const SyncRowCopy::Rows &details,
                    const QString &cardColumn, const SyncRowCopy::Sections &sections);
    static bool DeleteQueued(CRecordsetLease &branch, const QString &appId, const TABLE_DESC &desc);
    QString LocalDomain();
    QString HeadOfficeSection();
    SyncRowCopy::Sections FromHeadOffice(bool baseData);

    PFN_BUS_SEND m_busSend;
    QString m_id;   // this run's row in the station registry
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_requests;
    std::deque<Job> m_carries;
    bool m_stopping = false;
    std::thread m_answerer;
    std::thread m_carrier;
};
