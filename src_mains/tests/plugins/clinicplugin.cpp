// A clinic module as the host sees one: at login it fills the menu bar and
// the left bar through the bus, and its buttons open its views.
#include "bus.h"
#include "clinicviews.h"
#include "testprobe.h"

#include <QList>
#include <QPixmap>

namespace {

// PluginInterface sets this and self before it registers a handler, because the handlers rely on
// both.
PFN_BUS_SEND busSend = nullptr;
MODULE_HANDLE self = nullptr;
QWidget *workList = nullptr;
QList<int> commands;

// The three view commands must stay consecutive and in the order of kViews and kViewTitles, since
// OnCommand turns them into an index by subtracting OpenPatient.
enum Command { OpenPatient = 11, OpenAppointments = 12, OpenCharge = 13, Refresh = 20 };

const QMetaObject *const kViews[] = {&CPatientFileView::staticMetaObject, &CAppointmentView::staticMetaObject,
                                     &CChargeView::staticMetaObject};
const char *const kViewTitles[] = {"患者资料", "预约管理", "收费"};

// The item lives on the stack, so its address holds only for the duration of the send. Command 0
// gets no picture; otherwise the tile is 32 pixels for bar 1 and 16 for the rest.
void AddButton(int bar, uint16_t group, uint16_t command, const char *text, const QString &glyph, QColor colour)
{
    NAV_ITEM item{};
    item.text = text;
    item.tooltip = text;
    item.bitmap = command ? NewTile(glyph, colour, bar == 1 ? 32 : 16) : nullptr;
    item.owner = self;
    item.group = group;
    item.command = command;
    busSend(PM_UI_ADD_NAV_ITEM, reinterpret_cast<intptr_t>(&item), bar);
}

// The address of kind goes along with the message, so the receiver can write a value back through
// it; that value is returned. OnLogin uses it as the group for a button.
char AddPage(const char *caption, QWidget *window, bool active, char kind)
{
    PAGE_ITEM page{};
    page.caption = caption;
    page.window = window;
    page.active = active;
    busSend(PM_UI_ADD_PAGE, reinterpret_cast<intptr_t>(&page), reinterpret_cast<intptr_t>(&kind));
    return kind;
}

// Leaving the flag behind the second argument alone is what lets the start go ahead.
void OnInit(intptr_t, intptr_t) {}

void OnExit(intptr_t, intptr_t)
{
    delete workList;
    // Cleared so that a later login builds a new list instead of passing on a deleted one.
    workList = nullptr;
}

void OnLogin(intptr_t, intptr_t)
{
    const QColor blue(40, 120, 210), green(40, 160, 90), orange(230, 130, 30), red(200, 70, 70),
        purple(130, 80, 190), teal(20, 150, 160);
    AddButton(1, 2, 10, "挂号登记", "挂", blue);
    AddButton(1, 2, OpenPatient, "患者资料", "患", teal);
    AddButton(1, 2, OpenAppointments, "预约管理", "约", green);
    AddButton(1, 2, OpenCharge, "收费", "¥", orange);
    AddButton(1, 2, 0, nullptr, {}, {});
    AddButton(1, 2, 14, "电子病历", "病", purple);
    AddButton(1, 2, 15, "影像", "影", red);
    AddButton(1, 2, 16, "回访", "访", blue);
    AddButton(1, 3, 17, "处方", "方", green);
    AddButton(1, 4, 18, "日结", "结", orange);
    const char stock = AddPage("库存管理", nullptr, false, 1);
    // Going through uint8_t avoids sign extension where char is signed: a value of 128 would
    // otherwise arrive as 65408.
    AddButton(1, static_cast<uint8_t>(stock), 19, "入库", "入", teal);
    // A second login reuses the list that already exists.
    if (!workList)
        workList = NewWorkListPage();
    AddPage("今日患者", workList, true, 11);
    AddPage("候诊", nullptr, false, 11);
    AddButton(10, 0, Refresh, nullptr, "刷", blue);
    AddButton(10, 0, 21, nullptr, "新", green);
    AddButton(10, 0, 0, nullptr, {}, {});
    AddButton(10, 0, 22, nullptr, "印", orange);
    busSend(PM_UI_ADD_HOTKEY, MakeHotkeyCode(Refresh, 0x74), reinterpret_cast<intptr_t>(self));
}

// The second argument names the module a command belongs to, and those of other modules are
// dropped. The number is recorded before the range check, so buttons without a view can be seen by
// a test too. Command 12 gives index 1 and opens the appointments, while 20 gives 9 and opens
// nothing.
void OnCommand(intptr_t a, intptr_t b)
{
    if (reinterpret_cast<MODULE_HANDLE>(b) != self)
        return;
    commands.append(static_cast<int>(a));
    const int index = static_cast<int>(a) - OpenPatient;
    if (index >= 0 && index < 3)
        busSend(PM_VIEW_OPEN, reinterpret_cast<intptr_t>(kViews[index]), reinterpret_cast<intptr_t>(kViewTitles[index]));
}

void OnViewClass(intptr_t a, intptr_t b)
{
    *reinterpret_cast<const QMetaObject **>(b) = kViews[a];
}

void OnCommands(intptr_t, intptr_t b)
{
    *reinterpret_cast<QList<int> *>(b) = commands;
}

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND send)
{
    busSend = send;
    // The handle is found from the address of a function inside this library.
    self = ModuleHandleOf(reinterpret_cast<const void *>(&OnInit));
    busRegister(PM_HOST_INIT, self, OnInit);
    busRegister(PM_HOST_EXIT, self, OnExit);
    busRegister(PM_USER_LOGIN, self, OnLogin);
    busRegister(PM_HOST_COMMAND, self, OnCommand);
    busRegister(TEST_MSG_CLINIC_VIEW_CLASS, self, OnViewClass);
    busRegister(TEST_MSG_CLINIC_COMMANDS, self, OnCommands);
}
