// Start-up registrations, the menu entry, the lookups and the table upgrade
// of the directory module.
#include "corvallemodule.h"

#include "cdlg_machinner.h"
#include "directoryschema.h"

#include "checkright.h"
#include "navbutton.h"
#include "recordsetlease.h"
#include "trace.h"

#include <QPainter>
#include <QPixmap>
#include <QSet>

namespace {

constexpr uint16_t kGroupSetup = 3;
constexpr int kSupplierType = 3;
constexpr int kOrganisationNode = 2;

// Visible stock suppliers, as the windows choosing one list them.
QSet<QString> SupplierIds(CDomainCache &cache)
{
    QSet<QString> ids;
    for (const DOMAIN_ITEM *node : cache.Nodes()) {
        // The upper 16 bits of kind hold the organisation type and the lower 16 the node kind, so
        // a stock supplier is (3 << 16) | 2 = 196610. Bit 0 of attribute marks a hidden node,
        // which is left out.
        if ((node->kind >> 16) == kSupplierType && (node->kind & 0xFFFF) == kOrganisationNode && !(node->attribute & 1))
            ids.insert(node->id);
    }
    return ids;
}

// The menu button's picture: two linked buildings.
QPixmap DirectoryButtonPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 120), 1.2));
    p.setBrush(QColor(120, 160, 220));
    p.drawRect(QRectF(3, 10, 10, 18));
    p.setBrush(QColor(230, 170, 80));
    p.drawRect(QRectF(19, 4, 10, 24));
    p.setPen(QPen(QColor(60, 60, 60), 1.6));
    p.drawLine(QPointF(13, 16), QPointF(19, 16));
    return pixmap;
}

} // namespace

CCorvalleModule::CCorvalleModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
{
    Trace("CORVALLE.DLL Initializing!\n");
}

CCorvalleModule::~CCorvalleModule()
{
    Trace("CORVALLE.DLL Terminating!\n");
}

// The registry keeps and finally deletes the descriptors.
void CCorvalleModule::OnHostInit()
{
    const RIGHT_ITEM right{kRightDirectory, "区域/机构设置", 6, "管理"};
    ::BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    for (TABLE_DESC *desc : DirectorySchema::NewTableDescs())
        ::BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CCorvalleModule::OnUserLogin()
{
    if (!OffersNavEntry(m_busSend, kRightDirectory))
        return;
    // Owner and command come back with the host's command message, and OnHostCommand acts only
    // when both match. The picture travels as a separate argument, so bitmap stays null here.
    const NAV_ITEM button{.text = "区域/机构", .tooltip = "区域设置、分支机构、往来单位管理", .bitmap = nullptr,
                          .owner = m_self, .group = kGroupSetup, .command = kCommandEditor};
    AddNavButton(m_busSend, NAV_BAR_MENU, button, DirectoryButtonPicture());
}

void CCorvalleModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    if (owner != m_self || command != kCommandEditor)
        return;
    // The right is checked again at the click, independently of the button having been offered at
    // login.
    if (!CheckRight(m_busSend, kRightDirectory, true))
        return;
    CDlg_Machinner dialog(*this);
    dialog.exec();
}

void CCorvalleModule::NewSupplier(QWidget *parent, QString *id)
{
    if (!id)
        return;
    // Cleared before the right is checked, so a refused user leaves the caller with an empty id
    // and not an old value.
    id->clear();
    if (!CheckRight(m_busSend, kRightDirectory, true))
        return;
    // Taken before the dialog opens, because the editor changes the same cache in place and the
    // new supplier is found by comparing the two sets.
    const QSet<QString> before = SupplierIds(GetDomainList());
    CDlg_Machinner dialog(*this, parent);
    // Once the dialog's own loop runs, so the label editor opens on a shown tree.
    QMetaObject::invokeMethod(&dialog, [&dialog] { dialog.StartNewOrganisation(kSupplierType); }, Qt::QueuedConnection);
    // Blocks until the editor closes; its event loop also delivers the queued call above, whose
    // captured dialog is still alive then.
    dialog.exec();
    // With {A, B} before and {A, B, C} after, the difference is C. If no supplier was added the
    // loop does not run and id stays empty.
    for (const QString &added : SupplierIds(GetDomainList()) - before)
        *id = added;
}

void CCorvalleModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || !DirectorySchema::IsDirectoryTable(table))
        return;
    CRecordsetLease rs(m_busSend);
    // Without a recordset the version is left as it came in, so no upgrade is reported that did
    // not run.
    if (rs)
        *version = DirectorySchema::Upgrade(rs.Get(), table, *version);
}

// Loaded without the lock, which is never held across a send.
CDomainCache &CCorvalleModule::GetDomainList()
{
    // Emptiness doubles as the "not loaded" mark, so a read that gave no nodes is repeated at the
    // next lookup.
    if (!m_cache.IsEmpty())
        return m_cache;
    CRecordsetLease rs(m_busSend);
    if (rs)
        m_cache.Fill(CDomainCache::ReadNodes(rs.Get()));
    return m_cache;
}

void CCorvalleModule::GetDomains(DOMAIN_LIST **list)
{
    CDomainCache &cache = GetDomainList();
    if (list)
        *list = cache.List();
}

void CCorvalleModule::GetName(const char *id, QString *name)
{
    if (!id || !name)
        return;
    // The empty id stands for the local site, whose name is a setting and not a node, so the cache
    // is not consulted.
    if (!*id) {
        ::BusSend<PM_SETTING_GET>(m_busSend, "LocalDomainName", name);
        return;
    }
    // An unknown id yields an empty name, never the caller's previous text.
    if (!GetDomainList().Name(QString::fromUtf8(id), name))
        name->clear();
}

void CCorvalleModule::GetClass(const char *id, int32_t *packedClass)
{
    if (id && packedClass)
        *packedClass = GetDomainList().Class(QString::fromUtf8(id));
}

void CCorvalleModule::GetPath(const char *id, QString *path)
{
    if (id && path)
        *path = GetDomainList().Path(QString::fromUtf8(id));
}

void CCorvalleModule::IsWithin(const DOMAIN_PAIR *pair, uint8_t *within)
{
    // A missing pointer leaves the caller's byte untouched, so an answer of 0 is written only
    // after a real lookup.
    if (!pair || !within || !pair->id || !pair->ancestorId)
        return;
    *within = GetDomainList().IsWithin(QString::fromUtf8(pair->id), QString::fromUtf8(pair->ancestorId)) ? 1 : 0;
}
