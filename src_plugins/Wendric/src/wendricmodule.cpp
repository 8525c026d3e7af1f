/*
 * Connects the two registers to the host's messages. At start-up it registers tables, term classes
 * and rights; at login it adds a menu button per entry, and a command from such a button opens the
 * entry's view if the user holds the right. One entry table drives the rights, the buttons and the
 * commands, so a further register view is mainly another row there. Table upgrades are answered
 * from the register schema.
 */
#include "wendricmodule.h"

#include "cformdisinfection.h"
#include "cformmaintenance.h"
#include "registerschema.h"

#include "checkright.h"
#include "navbutton.h"
#include "recordsetlease.h"
#include "trace.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kRightGroup = 6;
constexpr uint16_t kMenuGroup = 3;

// A wrench over a gear wheel.
void DrawRepair(QPainter &p)
{
    p.setPen(QPen(QColor(70, 70, 80), 1.2));
    p.setBrush(QColor(170, 175, 185));
    p.drawEllipse(QPointF(12, 20), 8, 8);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 20), 3, 3);
    p.setPen(QPen(QColor(180, 60, 40), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 15), QPointF(28, 5));
}

// A drop over a cross: disinfection.
void DrawDisinfection(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 150, 80));
    p.drawRect(QRectF(12, 4, 8, 24));
    p.drawRect(QRectF(4, 12, 24, 8));
    p.setBrush(QColor(80, 160, 230));
    p.drawEllipse(QPointF(24, 25), 5, 5);
}

// The command links a button to its handler, the text serves as right name, button caption and
// view title, and the view is named by its meta object.
struct Entry {
    uint16_t command;
    const char *text;
    int right;
    void (*draw)(QPainter &);
    const QMetaObject *view;
};

// In the order the menu gets them; the rights go in command order too.
const Entry kEntries[] = {
    {CWendricModule::kCommandMaintenance, "器械维修", 682, &DrawRepair, &CFormMaintenance::staticMetaObject},
    {CWendricModule::kCommandDisinfection, "消毒登记", 683, &DrawDisinfection,
     &CFormDisinfection::staticMetaObject},
};

} // namespace

CWendricModule::CWendricModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
{
    Trace("WENDRIC.DLL Initializing!\n");
    // Has to happen before the host opens a view, which picks this bus up in its constructor.
    CRegisterView::SetModuleBus(busSend);
}

CWendricModule::~CWendricModule()
{
    Trace("WENDRIC.DLL Terminating!\n");
}

// The registry keeps and finally deletes the descriptors.
void CWendricModule::OnHostInit()
{
    for (TABLE_DESC *desc : RegisterSchema::NewTableDescs())
        ::BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
    // 32 and 33 are the class values of the terms that the creation of the disinfection table
    // inserts; they must change together.
    for (const TERM_CLASS &termClass : {TERM_CLASS{32, "消毒类别"}, TERM_CLASS{33, "消毒方法"}})
        ::BusSend<PM_TERM_REGISTER_CLASS>(m_busSend, &termClass, 0);
    for (const Entry &entry : kEntries) {
        const RIGHT_ITEM right{entry.right, entry.text, kRightGroup, "管理功能"};
        ::BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    }
}

// Offered to every user; the right is asked when an entry is used.
void CWendricModule::OnUserLogin()
{
    for (const Entry &entry : kEntries) {
        const NAV_ITEM button{.text = entry.text, .tooltip = entry.text, .bitmap = nullptr, .owner = m_self,
                              .group = kMenuGroup, .command = entry.command};
        AddNavButton(m_busSend, NAV_BAR_MENU, button, NavPicture(entry.draw));
    }
}

void CWendricModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // Command numbers are only unique within a module, so another module's command 1 arrives here
    // too and is told apart by its owner.
    if (owner != m_self)
        return;
    for (const Entry &entry : kEntries) {
        // The right is asked after the command matches, so the user is refused only for the entry
        // actually used.
        if (entry.command == command && CheckRight(m_busSend, entry.right, true))
            ::BusSend<PM_VIEW_OPEN>(m_busSend, entry.view, entry.text);
    }
}

void CWendricModule::OnTableUpgrade(const char *table, int32_t *version)
{
    // Tables of other modules leave with their version untouched.
    if (!table || !version || !RegisterSchema::IsRegisterTable(table))
        return;
    CRecordsetLease rs(m_busSend);
    // Without a recordset the version stays as it came, so no step is reported as done.
    if (rs)
        *version = RegisterSchema::Upgrade(rs.Get(), table, *version);
}
