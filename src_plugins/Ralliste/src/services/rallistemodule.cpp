/*
 * Turns bus events into work for the transfer queue, the remote requests and the transfer station.
 * Record ids with an event code go to SyncQueue, requests go to m_requests, and a received record
 * is offered to m_requests first and then to the station. The chain-side test decides whether the
 * right and the menu entry appear, while the tables are registered regardless. The station exists
 * only between OnHostStart and OnHostExit, on a workstation configured for it.
 */
#include "rallistemodule.h"

#include "rallisteschema.h"
#include "syncqueue.h"
#include "syncrequests.h"
#include "transferstation.h"

#include "cformquery.h"

#include "checkright.h"
#include "navbutton.h"
#include "recordsetlease.h"
#include "trace.h"

#include <QPainter>
#include <QPixmap>

namespace {

const char *const kSyncViewTitle = "数据同步";

// Two arrows chasing each other round: data going both ways.
QPixmap SyncPicture()
{
    QPixmap pixmap(33, 33);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 120, 200), 3, Qt::SolidLine, Qt::RoundCap));
    // Angles are sixteenths of a degree, counter-clockwise from three o'clock: this arc runs from
    // 30 to 180 and ends at the left, where its arrowhead points down; the other runs from 210 to
    // 360.
    p.drawArc(QRectF(6, 6, 21, 21), 30 * 16, 150 * 16);
    p.setPen(QPen(QColor(40, 160, 90), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(6, 6, 21, 21), 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 120, 200));
    p.drawPolygon(QPolygonF({QPointF(3, 17), QPointF(10, 17), QPointF(6.5, 22)}));
    p.setBrush(QColor(40, 160, 90));
    p.drawPolygon(QPolygonF({QPointF(23, 16), QPointF(30, 16), QPointF(26.5, 11)}));
    return pixmap;
}

} // namespace

CRallisteModule::CRallisteModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend), m_self(self), m_requests(std::make_unique<CSyncRequests>(busSend))
{
    // The view is opened later by its meta-object and title alone, so the class is given the bus
    // beforehand.
    CFormQuery::SetModuleBus(busSend);
}

// Defined here because the header only forward-declares the two classes held by unique_ptr, and
// deleting them needs their full types.
CRallisteModule::~CRallisteModule() = default;

bool CRallisteModule::IsChainSide()
{
    QString chainMode;
    BusSend<PM_SETTING_GET>(m_busSend, "IsChainMode", &chainMode);
    if (chainMode == QLatin1String("1"))
        return true;
    // Starts at 0, so a host that leaves it unset counts as no head office.
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    return headOffice != 0;
}

void CRallisteModule::OnHostInit()
{
    if (IsChainSide()) {
        const RIGHT_ITEM right{kSyncRight, "数据同步管理", 6, "管理功能"};
        BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    }
    for (TABLE_DESC *desc : RallisteSchema::NewTableDescs())
        BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

// Only on the chain side; a role limited to its rights sees it with 630.
void CRallisteModule::OnUserLogin()
{
    if (!IsChainSide() || !OffersNavEntry(m_busSend, kSyncRight))
        return;
    const NAV_ITEM button{.text = kSyncViewTitle, .tooltip = "数据同步管理", .bitmap = nullptr, .owner = m_self,
                          .group = kMenuGroup, .command = kCommandSyncView};
    AddNavButton(m_busSend, NAV_BAR_MENU, button, SyncPicture());
}

void CRallisteModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // Command numbers are the module's own, so the owner is compared first, and the right is
    // checked only for this module's command.
    if (owner == m_self && command == kCommandSyncView && CheckRight(m_busSend, kSyncRight, true))
        BusSend<PM_VIEW_OPEN>(m_busSend, &CFormQuery::staticMetaObject, kSyncViewTitle);
}

void CRallisteModule::OnTableUpgrade(const char *table, int32_t *version)
{
    // Another module's table leaves *version as it was, and so does a failed lease below.
    if (!table || !version || !RallisteSchema::IsOwnTable(table))
        return;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    *version = RallisteSchema::Upgrade(rs.Get(), table, *version);
}

void CRallisteModule::OnSyncQueue(const char *recordId, int32_t *code)
{
    // The code is both input and output: Queue's return value replaces it, while 0 is left alone
    // and queues nothing.
    if (code && *code != 0)
        *code = SyncQueue::Queue(m_busSend, recordId, *code, false);
}

void CRallisteModule::OnSyncQueueSilent(const char *recordId, int32_t *code)
{
    if (code && *code != 0)
        *code = SyncQueue::Queue(m_busSend, recordId, *code, true);
}

void CRallisteModule::OnSyncQuery(const char *key, SYNC_QUERY *query)
{
    m_requests->Query(key, query);
}

void CRallisteModule::OnSyncRefresh(const SYNC_REQUEST *request, const char *text)
{
    m_requests->Refresh(request, text);
}

void CRallisteModule::OnSyncPush(const SYNC_REQUEST *request, const char *text)
{
    m_requests->Push(request, text);
}

void CRallisteModule::OnSyncPushData(const SYNC_REQUEST *request, const SYNC_PUSH_VALUE *value)
{
    m_requests->PushData(request, value);
}

void CRallisteModule::OnNetReceived(const NET_RECORD *record, intptr_t)
{
    m_requests->OnReceived(record);
    if (m_station)
        m_station->Take(record);
}

void CRallisteModule::OnHostStart()
{
    if (!m_station && CTransferStation::IsConfigured()) {
        m_station = std::make_unique<CTransferStation>(m_busSend);
        m_station->Start();
        Trace("Ralliste: 本工作站是传输站");
    }
}

// The station's worker ends while the database module still lends.
void CRallisteModule::OnHostExit()
{
    // Leaves the pointer null, so OnNetReceived passes later records to the requests only.
    m_station.reset();
}

int CRallisteModule::GetTransferMode(PFN_BUS_SEND busSend, uint16_t code)
{
    TABLE_DESC *desc = nullptr;
    BusSend<PM_TABLE_FIND_BY_CODE>(busSend, code, &desc);
    if (!desc)
        return -1;
    // Tested before syncMode, so a delete code gives 1 even where the table's syncMode is 0 and
    // its other codes give 2.
    if (code == desc->deleteCode)
        return 1;
    return desc->syncMode != 0 ? 0 : 2;
}
