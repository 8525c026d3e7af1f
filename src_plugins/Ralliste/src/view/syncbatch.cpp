/*
 * Runs a batch over the checked leaves of the tree without a loop: each request leaves through the
 * bus, and the notice of its outcome sends the next. Start picks the chain; Refresh, Push and
 * Restore take the leaf just done and ask the tree for the next checked one. A notice names its
 * table and branch only as text, so the slots look the leaf up again instead of keeping a pointer
 * to it. A chain ends in Finish, Refuse or a refresh time-out, and each clears m_running before
 * finished() goes out.
 */
#include "syncbatch.h"

#include "stationregistry.h"
#include "syncrequests.h"
#include "synctypetree.h"

#include "messagebox.h"
#include "sqlquote.h"

namespace {

constexpr int32_t kBySectionFlag = 0x20;
constexpr uint32_t kHeadOfficeRestoreFlag = 0x4000000;
const QString kNoLocalDomain = QStringLiteral("无法得到本地的域!");
const QString kNoBaseType = QStringLiteral("请选择要同步的基础数据类型！");
const QString kNoStation = QStringLiteral("总部没有运行中的传输站，无法向门店推送或恢复数据！");

} // namespace

CSyncBatch::CSyncBatch(PFN_BUS_SEND busSend, CSyncTypeTree *tree, bool headOffice, Status status, QObject *parent)
    : QObject(parent), m_busSend(busSend), m_tree(tree), m_headOffice(headOffice), m_status(std::move(status))
{
}

bool CSyncBatch::Start(Kind kind)
{
    // Set before the first request: a refusal inside the switch clears it again, which is what the
    // return value reports, and the slots drop a notice that comes while it is false.
    m_running = true;
    // At the head office only a station carries into the branches: without
    // one every request would wait out its time-out.
    if (m_headOffice && kind != kRefresh && !StationRegistry::AnyRunning(m_busSend)) {
        Refuse(kNoStation);
        return false;
    }
    switch (kind) {
    case kRefresh:
        Refresh(nullptr);
        break;
    case kPush:
        Push(nullptr);
        break;
    case kRestore:
        Restore(nullptr);
        break;
    }
    return m_running;
}

QString CSyncBatch::Statement(const TABLE_DESC &desc, const QString &branch) const
{
    const QString table = CSyncTypeTree::Unit{nullptr, &desc, {}, {}}.Table();
    if (desc.flags & kBySectionFlag)
        return QStringLiteral("select * from %1 where section=%2").arg(table, SqlQuote(branch));
    return QStringLiteral("select * from %1").arg(table);
}

bool CSyncBatch::LocalDomain(QString &domain) const
{
    // No answer and a blank setting look alike here, so the callers pass in a text that is still
    // empty.
    BusSend<PM_SETTING_GET>(m_busSend, "LocalDomainID", &domain);
    return !domain.isEmpty();
}

void CSyncBatch::Refuse(const QString &text)
{
    ShowMessageBox(text, QStringLiteral("数据同步"));
    m_running = false;
    emit finished();
}

void CSyncBatch::Finish()
{
    m_status(QStringLiteral("操作已完成！"));
    m_running = false;
    emit finished();
}

void CSyncBatch::Refresh(QTreeWidgetItem *after)
{
    const std::optional<CSyncTypeTree::Unit> unit = m_tree->NextChecked(after);
    if (!unit) {
        // Nothing left after a finished leaf is the normal end; nothing found from the top means
        // that no type was checked.
        if (after)
            Finish();
        else
            Refuse(kNoBaseType);
        return;
    }
    QString domain;
    if ((unit->desc->flags & kBySectionFlag) && !LocalDomain(domain)) {
        Refuse(kNoLocalDomain);
        return;
    }
    const QByteArray key = unit->Table().toUtf8();
    const QByteArray where = Statement(*unit->desc, domain).toUtf8();
    // The request only points into key and where, so both arrays have to live until the bus call
    // returns.
    const SYNC_REQUEST request{key.constData(), where.constData(), 0, this};
    BusSend<PM_SYNC_REFRESH>(m_busSend, &request, nullptr);
}

void CSyncBatch::syncRefreshDone(QString key, int result)
{
    if (!m_running)
        return;
    if (result < 0) {
        m_status(QStringLiteral("连接超时！"));
        m_running = false;
        emit finished();
        ShowWarning(QStringLiteral("连接超时，请重试！"), QStringLiteral("数据同步"));
        return;
    }
    const std::optional<CSyncTypeTree::Unit> unit = m_tree->Find(key);
    if (!unit) {
        Finish();
        return;
    }
    m_status(QStringLiteral("类型:%1 同步成功").arg(QString::fromUtf8(unit->desc->caption)));
    m_tree->ShowState(unit->leaf, unit->leaf->text(0) + QStringLiteral("(完成)"));
    Refresh(unit->leaf);
}

void CSyncBatch::Push(QTreeWidgetItem *after)
{
    const std::optional<CSyncTypeTree::Unit> unit = m_tree->NextChecked(after);
    if (!unit) {
        if (after)
            Finish();
        else
            Refuse(kNoBaseType);
        return;
    }
    const QByteArray key = unit->Table().toUtf8();
    const QByteArray where = Statement(*unit->desc, unit->branchId).toUtf8();
    const QByteArray branch = unit->branchId.toUtf8();
    const SYNC_REQUEST request{key.constData(), where.constData(), NET_FLAG_ALERT, this};
    BusSend<PM_SYNC_PUSH>(m_busSend, &request, branch.constData());
}

void CSyncBatch::syncPushDone(QString key, QString, QString text, int result)
{
    if (!m_running)
        return;
    const std::optional<CSyncTypeTree::Unit> unit = m_tree->Find(key, text);
    if (!unit) {
        Finish();
        return;
    }
    // Any result but 0 is a failure; kPushNotSetUp only changes the words shown, and the chain
    // goes on to the next leaf either way.
    const bool ok = result == 0;
    const bool notSetUp = result == CSyncRequests::kPushNotSetUp;
    m_status(QStringLiteral("域:%1 类型:%2 同步%3")
                 .arg(unit->branchName, QString::fromUtf8(unit->desc->caption),
                      ok ? QStringLiteral("成功") : notSetUp ? QStringLiteral("出错：传输站未设置该门店的数据库") : QStringLiteral("出错")));
    m_tree->ShowState(unit->leaf, unit->leaf->text(0)
                                      + (ok ? QStringLiteral("(完成)") : notSetUp ? QStringLiteral("(未设置门店数据库)") : QStringLiteral("(出错)")));
    Push(unit->leaf);
}

void CSyncBatch::Restore(QTreeWidgetItem *after)
{
    const std::optional<CSyncTypeTree::Unit> unit = m_tree->NextChecked(after);
    if (unit)
        RestorePage(*unit, 1);
    else if (after)
        Finish();
    else
        Refuse(QStringLiteral("请选择数据类型！"));
}

void CSyncBatch::RestorePage(const CSyncTypeTree::Unit &unit, int page)
{
    QString branch = unit.branchId;
    // At the head office the branch comes from the leaf; at a branch the leaves name none, and the
    // local domain takes its place.
    if (!m_headOffice && !LocalDomain(branch)) {
        Refuse(kNoLocalDomain);
        return;
    }
    const QByteArray key = unit.Table().toUtf8();
    const QByteArray text = branch.toUtf8();
    const uint32_t flags = m_headOffice ? (kHeadOfficeRestoreFlag | NET_FLAG_ALERT) : NET_FLAG_REQUEST;
    const SYNC_REQUEST request{key.constData(), nullptr, flags, this};
    const SYNC_PUSH_VALUE value{text.constData(), page};
    BusSend<PM_SYNC_PUSH_DATA>(m_busSend, &request, &value);
}

void CSyncBatch::syncPushDataDone(QString key, int value, QString text, int result)
{
    if (!m_running)
        return;
    // The text is compared only at the head office: at a branch the leaves have an empty branch
    // id, so a text in the notice would match none of them and end the batch early.
    const std::optional<CSyncTypeTree::Unit> unit = m_tree->Find(key, m_headOffice ? text : QString());
    if (!unit) {
        Finish();
        return;
    }
    const QString caption = QString::fromUtf8(unit->desc->caption);
    const QString outcome = result >= 0 ? QStringLiteral("成功") : QStringLiteral("出错");
    m_status(m_headOffice ? QStringLiteral("域:%1 类型:%2 数据恢复[页码%3]%4").arg(unit->branchName, caption).arg(value).arg(outcome)
                          : QStringLiteral("类型:%1 数据恢复[页码%2]%3").arg(caption).arg(value).arg(outcome));
    // Built from the base label, so each page number replaces the one before: a type X shows X[1],
    // then X[2], not X[1][2].
    QString label = QStringLiteral("%1[%2]").arg(CSyncTypeTree::BaseLabel(unit->leaf)).arg(value);
    if (result == 1)
        label += QStringLiteral("(完成)");
    else if (result < 0 || (m_headOffice && result == 0))
        label += QStringLiteral("(出错)");
    m_tree->ShowState(unit->leaf, label);
    // Only 2 keeps the leaf: when pages 1 and 2 are answered with 2 and page 3 with 1, three
    // requests go out for it before the next checked leaf. An error moves on as well.
    if (result == 2)
        RestorePage(*unit, value + 1);
    else
        Restore(unit->leaf);
}
