// Start-up registrations, the menu entry, the cache lookups and the upgrade
// of table term.
#include "termmodule.h"

#include "checkright.h"
#include "dlg_class.h"
#include "navbutton.h"
#include "termrecord.h"
#include "termupgrade.h"
#include "trace.h"

#include <QByteArray>
#include <QPainter>
#include <QPixmap>
#include "recordsetlease.h"

namespace {

constexpr int kRightTermMaintenance = 610;
constexpr uint16_t kCommandTermMaintenance = 2;
constexpr int kTableVersion = 5;   // last step 5; a table at 6 is no longer offered

const char kTermMaintenance[] = "词语维护";

// The menu button's picture: a small dictionary page.
QPixmap TermButtonPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 80, 30), 1.2));
    p.setBrush(QColor(250, 240, 210));
    p.drawRoundedRect(QRectF(6, 3, 20, 26), 2, 2);
    p.setBrush(QColor(190, 60, 40));
    p.drawRect(QRectF(6, 3, 4, 26));
    p.setPen(QPen(QColor(110, 110, 110), 1.4));
    for (int y = 10; y <= 22; y += 4)
        p.drawLine(QPointF(13, y), QPointF(23, y));
    return pixmap;
}

} // namespace

CTermModule::CTermModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
{
    Trace("EBBISHAM.DLL Initializing!\n");
}

CTermModule::~CTermModule()
{
    Trace("EBBISHAM.DLL Terminating!\n");
}

// The descriptor and its prototype go to the table registry, which keeps and
// finally deletes them.
void CTermModule::OnHostInit()
{
    RIGHT_ITEM right{kRightTermMaintenance, kTermMaintenance, 14, "设置"};
    BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);

    auto *desc = new TABLE_DESC;
    desc->record = new CTermRecord;
    desc->version = kTableVersion;
    desc->caption = "词语信息";
    desc->flags = TABLE_FLAG_BASIC;
    BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CTermModule::OnUserLogin()
{
    if (!OffersNavEntry(m_busSend, kRightTermMaintenance))
        return;
    const NAV_ITEM button{.text = kTermMaintenance, .tooltip = kTermMaintenance, .bitmap = nullptr, .owner = m_self,
                          .group = 1, .command = kCommandTermMaintenance};
    AddNavButton(m_busSend, NAV_BAR_MENU, button, TermButtonPicture());
}

void CTermModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    if (owner != m_self || command != kCommandTermMaintenance)
        return;
    if (CheckRight(m_busSend, kRightTermMaintenance, true))
        OnOpenEditor();
}

void CTermModule::OnRegisterClass(const TERM_CLASS *termClass)
{
    if (termClass)
        m_cache.AddClass(termClass->classId, QString::fromUtf8(termClass->caption ? termClass->caption : ""));
}

// Other modules send this directly, so the right is asked here too.
void CTermModule::OnOpenEditor()
{
    if (!CheckRight(m_busSend, kRightTermMaintenance, true))
        return;
    CDlg_Class dialog(*this, m_busSend);
    dialog.exec();
}

void CTermModule::OnList(int classId, TERM_LIST *list)
{
    if (!list)
        return;
    LoadCache();
    m_cache.AppendClassTerms(classId, list);
}

void CTermModule::OnGetName(const char *id, QString *name)
{
    if (!id || !name)
        return;
    LoadCache();
    if (!m_cache.FindName(QString::fromUtf8(id), name))
        name->clear();
}

void CTermModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || qstricmp(table, "term") != 0)
        return;
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return;
    *version = UpgradeTermTable(recordset, *version);
}

CTermCache &CTermModule::GetTermCache()
{
    LoadCache();
    return m_cache;
}


// Never reloads a cache that holds terms; an empty one is asked for again
// on every request.
void CTermModule::LoadCache()
{
    if (!m_cache.IsEmpty())
        return;
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return;
    TERM_ROWS rows = CTermCache::ReadRows(recordset);
    m_cache.Fill(std::move(rows));
}
