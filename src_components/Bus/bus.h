// The contract between the host and every module: the bus functions, the
// message ids and the records that travel on the bus. Every module includes
// this header and no other header of another module.
//
// Arguments are pointer-sized so that a record or an out variable can travel
// in them; only the low 16 bits of a message id count. A sender passes them
// with BusSend<Id>, a handler reads them with BusArgA<Id> and BusArgB<Id>,
// both typed by the message's row (see "Message arguments").
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <dlfcn.h>
#include <functional>
#include <list>
#include <type_traits>
#include <vector>

using MODULE_HANDLE = void *;   // what dlopen returned for the module; nullptr = host

using PFN_BUS_HANDLER = void (*)(intptr_t a, intptr_t b);
using PFN_BUS_REGISTER = void (*)(int id, MODULE_HANDLE owner, PFN_BUS_HANDLER handler);
using PFN_BUS_SEND = void (*)(int id, intptr_t a, intptr_t b);

// One registration, stored by value in the host's handler list.
struct BUS_HANDLER_ENTRY {
    PFN_BUS_HANDLER handler;
    MODULE_HANDLE owner;
    uint16_t id;
};

// The only export of every module, looked up by this undecorated name.
using PFN_PLUGIN_INTERFACE = void (*)(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend);
#define Q8_PLUGIN_INTERFACE_NAME "PluginInterface"
#define Q8_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

inline uint16_t BusMessageId(int id) { return static_cast<uint16_t>(id & 0xFFFF); }

// A module's own handle, the same value the host's dlopen returned: pass the
// address of any function of the module. Takes no extra reference.
inline MODULE_HANDLE ModuleHandleOf(const void *addressInModule)
{
    Dl_info info;
    if (!dladdr(addressInModule, &info) || !info.dli_fname)
        return nullptr;
    void *handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle;
}

// One pooled database connection with its current result and an unsigned
// 64-bit row cursor, lent by PM_DB_GET_RECORDSET and given back with Release.
// The order of the ten operations is part of the contract between
// separately built modules. Statements and texts are UTF-8; a borrower uses
// it from one thread at a time. Values from outside go into statements only
// through SqlQuote (TableRecord library).
class IDbRecordset {
public:
    // Statement with rows: the row count with the first row current, or -1
    // (also for a statement without rows). Frees the previous result.
    virtual int32_t Query(const char *sql) = 0;
    // Statement without rows; leaves the current result and row as they were.
    virtual bool Execute(const char *sql) = 0;
    // Statement with rows taken as the server sends them, so a long result
    // costs one row at a time: false on failure, else the first row current.
    // Until the rows are walked to IsEOF only GetField, IsEOF and MoveNext
    // hold; no other statement runs on this recordset meanwhile. A failure
    // halfway ends the rows early with LastErrorNumber set.
    virtual bool QueryStream(const char *sql) { return Query(sql) >= 0; }
    // Column of the current row by name, letter case ignored; never null:
    // "" when there is no row or column, or the value is NULL. Valid until
    // the next Query.
    virtual const char *GetField(const char *column) = 0;
    virtual bool IsEOF() = 0;       // no result, or cursor >= row count
    virtual void MoveNext() = 0;    // cursor + 1 (wrapping); fetches the row when in range
    virtual void MovePrev() = 0;    // cursor - 1 (wrapping); fetches the row when in range
    virtual void MoveFirst() = 0;
    virtual void Release() = 0;     // back to the pool; do not use the pointer afterwards
    virtual uint32_t GetAffectedRows() = 0;
    // A column of the current result holds a number (integer, decimal or
    // floating point): its text compares by value ("2.5" is "2.500000"),
    // other columns' texts as written. False when unknown.
    virtual bool IsNumberField(const char *column) { (void)column; return false; }
    // The server's error number of the last statement that failed, 0 when
    // the last one succeeded or the number is unknown.
    virtual uint32_t LastErrorNumber() { return 0; }
    // While set, a statement's failure is its caller's to tell (an upgrade's
    // "not there yet" is an expected answer): it is traced but not written to
    // the default log. Cleared when the recordset goes back to the pool.
    virtual void ExpectFailures(bool expected) { (void)expected; }
protected:
    ~IDbRecordset() = default;   // a borrower never deletes it
};

// ---- Message ids -----------------------------------------------------------
// BEGIN MESSAGE IDS
// Each id has one name; its arguments are stated once, in its row below.
enum : int {
    // host, views and life cycle
    PM_HOST_INIT = 1,
    PM_HOST_EXIT = 2,
    PM_HOST_START = 3,
    PM_HOST_COMMAND = 4,
    PM_HOST_CLOSE_QUERY = 5,
    PM_UI_ADD_PAGE = 6,
    PM_UI_SHOW_PAGE = 7,
    PM_UI_ADD_NAV_ITEM = 16,
    PM_VIEW_FIND = 17,
    PM_VIEW_FIND_ALL = 18,
    PM_VIEW_ACTIVATE = 19,
    PM_VIEW_OPEN = 21,
    PM_VIEW_OPEN_NEW = 22,
    PM_VIEW_OPEN_EX = 23,
    PM_UI_ADD_HOTKEY = 24,
    PM_UI_NOTIFY_STICKY = 26,
    PM_UI_NOTIFY = 27,
    PM_VIEW_LIST_CHECKED = 28,
    PM_HOST_GET_SELFMODE = 48,
    PM_HOST_NOW = 80,
    PM_HOST_IS_HEAD_OFFICE = 81,
    // a = the id of a service message, b = int32_t* preset 0 by the sender:
    // the module serving that message sets 1, so a command can tell the user
    // a service this installation lacks instead of sending into nothing
    PM_SERVICE_IS_SERVED = 16000,
    // a = what was kept (UTF-8), b = 0: sent by a module whose rows of a
    // patient being deleted stayed, while PM_PATIENT_DELETING is served; the
    // patient's own row then stays marked and the next start tries again
    PM_PATIENT_ROWS_KEPT = 16001,
    // a = CARD_RECEIPTS_FORGET*, b = 0: the card module deletes the item
    // uses written against receipts whose patient is being deleted
    PM_CARD_FORGET_RECEIPTS = 16002,
    // patient service
    PM_PATIENT_CHANGED = 82,
    PM_PATIENT_DELETING = 83,
    PM_PATIENT_SELECT = 84,
    PM_PATIENT_GET_CURRENT = 85,
    PM_PATIENT_GET_CURRENT_NUMBER = 86,
    PM_PATIENT_GET_NAME = 87,
    PM_PATIENT_GET_NUMBER = 88,
    PM_PATIENT_DIAL = 129,
    PM_PATIENT_IS_FIRST_VISIT = 8193,
    PM_PATIENT_IS_ACTIVE = 8195,
    PM_PATIENT_VISITED_TODAY = 8196,
    PM_PATIENT_GET_QUICK_SEARCH = 8197,
    PM_PATIENT_REGISTER_VISIT = 8198,
    PM_PATIENT_REFUSES_SMS = 8199,
    PM_PATIENT_GET_SALUTATION = 8200,
    PM_PATIENT_GET_LAST_DOCTOR = 8201,
    PM_PATIENT_GET_MOBILE = 8202,
    PM_PATIENT_GET_PHONE = 8203,
    PM_PATIENT_GET_FEE_TYPE = 8204,
    // database access
    PM_DB_GET_RECORDSET = 256,
    PM_DB_GET_SERVER_ADDRESS = 257,
    PM_DB_NEW_ID = 258,
    PM_DB_GET_NAMED_RECORDSET = 259,
    PM_DB_TAKE_REFUSED_COLUMN = 260,
    // asked of a host without user interface; nothing here serves them
    PM_HOST_REPORT_ERROR = 498,
    PM_HOST_GET_SERVER_MODE = 517,
    // workstation messaging (516 has no server here)
    PM_NET_SEND = 512,
    PM_NET_RECEIVED = 515,
    PM_NET_SEND_DIRECT = 516,
    PM_NET_GET_STATUS = 518,
    PM_NET_GET_LOCAL_ADDRESS = 521,
    // branch synchronisation
    PM_SYNC_PUSH_DATA = 519,
    PM_SYNC_QUEUE = 533,
    PM_SYNC_QUEUE_SILENT = 534,
    PM_SYNC_QUERY = 535,
    PM_SYNC_REFRESH = 536,
    PM_SYNC_PUSH = 537,
    // table registry; every owner of tables serves 550 and 552
    PM_TABLE_REGISTER = 544,
    PM_TABLE_GET_LIST = 545,
    PM_TABLE_FIND_BY_NAME = 546,
    PM_TABLE_FIND_BY_CODE = 547,
    PM_TABLE_UPGRADE = 550,
    PM_TABLE_MAINTAIN = 552,
    PM_TABLE_PROGRESS = 553,
    PM_TABLE_EXPORT_PATIENTS = 554,
    // file store; served outside this system
    PM_FILE_STORE = 560,
    PM_FILE_FETCH = 561,
    PM_FILE_DELETE = 562,
    // settings service
    PM_SETTING_IS_HEAD_OFFICE = 73,
    PM_SETTING_OPEN = 576,
    PM_SETTING_ADD_PAGE = 577,
    PM_SETTING_SET = 578,
    PM_SETTING_GET = 579,
    // users, rights and login; every module serves 602 and 603
    PM_RIGHT_REGISTER = 593,
    PM_RIGHT_CHECK = 594,
    PM_RIGHT_EDIT_ROLES = 598,
    PM_USER_EDIT = 599,
    PM_USER_GET_ID = 600,
    PM_USER_CHANGE_PASSWORD = 601,
    PM_USER_LOGIN = 602,
    PM_USER_LOGOUT = 603,
    PM_USER_GET_ROLE_NAME = 604,
    PM_USER_AUTHORIZE = 605,
    PM_USER_CLEAR_AUTHORIZER = 606,
    PM_USER_AUTHORIZER_HAS_RIGHT = 607,
    PM_USER_GET_AUTHORIZER_ID = 608,
    // staff register
    PM_STAFF_CAN_MODIFY = 596,
    PM_STAFF_CAN_DELETE = 597,
    PM_STAFF_LIST_FOR_ENTRY = 8224,
    PM_STAFF_GET_NAME = 8225,
    PM_STAFF_GET_SECTION = 8226,
    PM_STAFF_GET_BRANCH = 8227,
    PM_STAFF_GET_SORT = 8228,
    PM_STAFF_LIST_ACTIVE = 8229,
    PM_STAFF_GET_PHONES = 8230,
    PM_STAFF_LIST_BY_DOMAIN = 8231,
    PM_STAFF_LIST_WITH_RIGHT = 8232,
    PM_STAFF_GET_SCOPE_CONDITION = 8233,
    PM_STAFF_REPLACED = 8234,
    PM_STAFF_GET_USER_SECTION = 8236,
    PM_STAFF_GET_USER_NAME = 8237,
    PM_STAFF_PICK_IN_COMBO = 8238,
    PM_STAFF_PICK = 8239,
    PM_STAFF_SECTION_ALLOWED = 8256,
    // term dictionary
    PM_TERM_REGISTER_CLASS = 625,
    PM_TERM_OPEN_EDITOR = 626,
    PM_TERM_LIST = 627,
    PM_TERM_GET_NAME = 628,
    // combined search
    PM_SEARCH_OPEN = 657,
    PM_SEARCH_REGISTER_PAGE = 658,
    PM_SEARCH_GET_GRID = 659,
    PM_SEARCH_RUN_PAGE = 660,
    PM_SEARCH_PAGE_SHOWN = 661,
    // annual statistics
    PM_STAT_OPEN_ANNUAL = 689,
    PM_STAT_REGISTER_KIND = 690,
    PM_STAT_QUERY_ANNUAL = 691,
    // printing: 704 a = const char* kind; 705 a = PRINT_JOB*, b = 0 grid, 1 form;
    // 706 a = CXmlDomOpt* (the sender's document), b = QString* path out;
    // 707 a = PRINT_BATCH*
    PM_PRINT_REGISTER_KIND = 704,
    PM_PRINT_DOCUMENT = 705,
    PM_PRINT_NEW_DATA_FILE = 706,
    PM_PRINT_BATCH = 707,
    // operation log
    PM_LOG_WRITE = 720,
    PM_LOG_SHOW_OBJECT = 721,
    // regions and partners directory
    PM_ORG_GET_DOMAINS = 736,
    PM_ORG_GET_NAME = 737,
    PM_ORG_GET_CLASS = 738,
    PM_ORG_GET_PATH = 739,
    PM_ORG_IS_WITHIN = 740,
    PM_ORG_NEW_SUPPLIER = 741,
    // imaging (8368 has no server here)
    PM_XRAY_ACQUIRE = 8240,
    PM_IMAGE_ACQUIRED = 8241,
    PM_IMAGE_IMPORT_FILES = 8242,
    PM_IMAGE_IMPORT_FILE = 8243,
    PM_IMAGE_GET_FILES = 8244,
    PM_IMAGE_SELECT = 8245,
    PM_IMAGE_DELETE = 8246,
    PM_IMAGE_SHOW_FULL = 8247,
    PM_IMAGE_SET_NOTE = 8248,
    PM_XRAY_GET_DEVICE_TYPE = 8249,
    PM_XRAY_IMPORT_DEVICE_IMAGES = 8250,
    PM_XRAY_OPEN_DEVICE_PATIENT = 8251,
    PM_IMAGE_IMPORT_CLIPBOARD = 8252,
    PM_IMAGE_IMPORT_BITMAP = 8253,
    PM_IMAGE_MEASURE = 8368,
    // charge
    PM_CHARGE_NEW = 8272,
    PM_CHARGE_OPEN_REQUEST = 8273,
    PM_CHARGE_IS_PAID = 8274,
    PM_CHARGE_LIST_STANDARDS = 8275,
    PM_CHARGE_LIST_CATEGORIES = 8277,
    PM_CHARGE_LIST_STANDARD_DETAILS = 8278,
    PM_CHARGE_LIST_PRICE_LEVELS = 8279,
    PM_CHARGE_GET_PRICE_LEVEL_NAME = 8280,
    PM_CHARGE_HAS_PRICE_LEVELS = 8281,
    PM_CHARGE_LIST_PAYMENT_METHODS = 8282,
    PM_CHARGE_CATEGORY_IS_UNDER = 8283,
    PM_CHARGE_GET_PLAN_STATE_NAME = 8284,
    // text messages
    PM_SMS_COMPOSE = 8288,
    PM_SMS_COMPOSE_AT = 8289,
    PM_SMS_QUEUE = 8290,
    PM_SMS_REGISTER_TASK_KIND = 8291,
    PM_SMS_EDIT_TASK = 8292,
    PM_SMS_SAVE_TASK = 8293,
    PM_SMS_RUN_TASK = 8294,
    PM_SMS_FIND_TASK = 8295,
    PM_SMS_COMPOSE_CHOICE = 8296,
    // revisits
    PM_REVIEW_NEW = 8321,
    // today's reminders
    PM_REMIND_FILL_TAB = 8352,
    PM_REMIND_REGISTER_TAB = 8353,
    // salaries
    PM_ACCOUNT_EDIT_SALARY_STANDARD = 8385,
    PM_ACCOUNT_GET_MONTH_SALARY = 8386,
    // member cards
    PM_CARD_PAY = 8400,
    PM_CARD_ADD_POINTS = 8401,
    PM_CARD_CALC_DISCOUNT = 8402,
    PM_CARD_LIST_PROMOTIONS = 8403,
    PM_CARD_FIND_FOR_PATIENT = 8404,
    PM_CARD_RESET_PLAN_CACHE = 8405,
    PM_CARD_COMMIT_PLAN_USAGE = 8406,
    PM_CARD_REOPEN_RECEIPT = 8407,
    PM_CARD_SHOW_DISCOUNTS = 8408,
    PM_CARD_VOID_RECEIPT = 8409,
    PM_CARD_SUM_FIGURES = 8410,
    // appointments
    PM_BOOKING_NEW = 8432,
    PM_BOOKING_ITEM_NAMES = 8433,
};

// Workstation event codes: the low 16 bits of NET_RECORD::flags, also the
// token of the operation log entry of the same change. Grouped by sender.
enum : uint16_t {
    // workstation messaging
    NET_USER_LOGIN = 0x1003,
    NET_USER_LOGOUT = 0x1004,
    // instant messaging
    NET_CHAT_WHO_IS_ONLINE = 0x5005,
    NET_CHAT_ONLINE = 0x5006,
    NET_CHAT_TEXT = 0x5007,
    // patients, registrations, doctors' state and first examinations
    NET_PATIENT_ADDED = 0x5010,
    NET_PATIENT_CHANGED = 0x5011,
    NET_PATIENT_DELETED = 0x5012,
    NET_PATIENT_FIRST_VISIT_CHANGED = 0x5013,
    NET_PATIENT_REGISTRATION_CHANGED = 0x5017,
    NET_PATIENT_REGISTRATION_FINISHED = 0x5018,
    NET_PATIENT_REGISTRATION_DELETED = 0x5019,
    NET_STAFF_STATE_CHANGED = 0x501A,
    NET_PATIENT_REGISTRATION_CHARGE = 0x501D,
    NET_PATIENT_WECHAT_CHANGED = 0x501F,
    NET_PATIENT_FIRST_EXAM_ADDED = 0x5050,
    NET_PATIENT_FIRST_EXAM_CHANGED = 0x5051,
    NET_PATIENT_FIRST_EXAM_DELETED = 0x5052,
    // appointments
    NET_BOOKING_ADDED = 0x5021,
    NET_BOOKING_CHANGED = 0x5022,
    NET_BOOKING_DELETED = 0x5023,
    NET_BOOKING_CONFIRMED = 0x5024,
    // dental-lab orders and their steps
    NET_LABORDER_ADDED = 0x5030,
    NET_LABORDER_CHANGED = 0x5031,
    NET_LABORDER_DELETED = 0x5032,
    NET_LABORDER_STAGE_CHANGED = 0x5038,
    NET_LABCATALOGUE_CHANGED = 0x5039,   // data: the catalogue entry's id
    NET_LABORDER_STEP_ADDED = 0x5040,
    NET_LABORDER_STEP_CHANGED = 0x5041,
    NET_LABORDER_STEP_DELETED = 0x5042,
    // charge receipts, items, repayments and treatment plans
    NET_CHARGE_RECEIPT_ADDED = 0x5071,
    NET_CHARGE_RECEIPT_CHANGED = 0x5072,
    NET_CHARGE_RECEIPT_DELETED = 0x5073,
    NET_CHARGE_DETAIL_ADDED = 0x5074,
    NET_CHARGE_DETAIL_CHANGED = 0x5075,
    NET_CHARGE_DETAIL_DELETED = 0x5076,
    NET_CHARGE_RECEIPT_VOIDED = 0x5077,
    NET_CHARGE_PRESCRIPTION_BILLED = 0x5079,
    NET_CHARGE_REPAYMENT_ADDED = 0x507D,
    NET_CHARGE_REPAYMENT_DELETED = 0x507E,
    NET_CHARGE_PLAN_ADDED = 0x5130,
    NET_CHARGE_PLAN_CHANGED = 0x5131,
    NET_CHARGE_PLAN_DELETED = 0x5132,
    NET_CHARGE_PLAN_ITEM_ADDED = 0x5133,
    NET_CHARGE_PLAN_ITEM_CHANGED = 0x5134,
    NET_CHARGE_PLAN_STATE_CHANGED = 0x5135,
    NET_CHARGE_PLAN_ITEM_DELETED = 0x5136,
    // consultations
    NET_CONSULT_ADDED = 0x5080,
    NET_CONSULT_CHANGED = 0x5081,
    NET_CONSULT_DELETED = 0x5082,
    // member cards, card operations and discount plans
    NET_CARD_OPERATION_DELETED = 0x5089,
    NET_CARD_OPERATION_ADDED = 0x5090,
    NET_CARD_ADDED = 0x5091,
    NET_CARD_CHANGED = 0x5092,
    NET_CARD_DELETED = 0x5093,
    NET_CARD_PLAN_ADDED = 0x5097,
    NET_CARD_PLAN_CHANGED = 0x5098,
    NET_CARD_PLAN_DELETED = 0x5099,
    NET_CARD_PLAN_ITEM_ADDED = 0x509A,
    NET_CARD_PLAN_ITEM_CHANGED = 0x509B,
    NET_CARD_PLAN_ITEM_DELETED = 0x509C,
    // revisits and revisit rules
    NET_REVIEW_ADDED = 0x50A1,
    NET_REVIEW_CHANGED = 0x50A2,
    NET_REVIEW_DELETED = 0x50A3,
    NET_REVIEW_RULE_ADDED = 0x50A5,
    NET_REVIEW_RULE_CHANGED = 0x50A6,
    NET_REVIEW_RULE_DELETED = 0x50A7,
    // treatment records
    NET_TREAT_ADDED = 0x50B1,
    NET_TREAT_CHANGED = 0x50B2,
    NET_TREAT_DELETED = 0x50B3,
    NET_TREAT_FINISHED = 0x50B5,
    // patient images
    NET_IMAGE_ADDED = 0x50C0,
    NET_IMAGE_DELETED = 0x50C2,
    NET_IMAGE_REFRESH = 0x50C3,
    NET_IMAGE_UPLOAD = 0x50C4,
    // stock, prescriptions and requisitions
    NET_STOCK_LEDGER_ADDED = 0x50D1,
    NET_STOCK_ITEM_ADDED = 0x50D2,
    NET_STOCK_ITEM_CHANGED = 0x50D3,
    NET_STOCK_ITEM_DELETED = 0x50D4,
    NET_STOCK_ITEM_BALANCE = 0x50D5,
    NET_STOCK_PURCHASE_RECEIVED = 0x50DC,
    NET_STOCK_PURCHASE_REPORTED = 0x50DD,
    NET_STOCK_PURCHASE_SHIPPED = 0x50DE,
    NET_PRESCRIPTION_ADDED = 0x50E0,
    NET_PRESCRIPTION_CHANGED = 0x50E1,
    NET_PRESCRIPTION_DELETED = 0x50E2,
    NET_PRESCRIPTION_DISPENSED = 0x50E3,
    NET_PRESCRIPTION_ITEM_ADDED = 0x50E4,
    NET_PRESCRIPTION_ITEM_CHANGED = 0x50E5,
    NET_PRESCRIPTION_ITEM_DELETED = 0x50E6,
    NET_PRESCRIPTION_TO_BILL = 0x50E9,
    NET_STOCK_REQUISITION_ADDED = 0x50EA,
    NET_STOCK_REQUISITION_CHANGED = 0x50EB,
    NET_STOCK_REQUISITION_DELETED = 0x50EC,
    NET_STOCK_REQUISITION_ISSUED = 0x50ED,
    NET_STOCK_USE_CHANGED = 0x50EE,
    // staff list
    NET_STAFF_LIST_CHANGED = 0x5113,
    // text-message tasks
    NET_SMS_SENDER_ONLINE = 0x5120,
    NET_SMS_TASK_ADDED = 0x5121,
    NET_SMS_TASK_CHANGED = 0x5122,
    // branch synchronisation
    NET_SYNC_RESEND = 0x5210,
    NET_SYNC_RETRY_FAILED = 0x5211,
    NET_SYNC_PUSH_DATA = 0x5213,
    NET_SYNC_PUSH = 0x5214,
    NET_SYNC_REFRESH = 0x5216,
    NET_SYNC_QUERY = 0x5217,
    // a module hands a received NET_RECORD to its open views under this id
    WM_NET_RECORD = 0xBFFF,
};
// END MESSAGE IDS

// ---- Shared records --------------------------------------------------------
// BEGIN SHARED RECORDS
// Records travel by pointer in a or b. Texts are UTF-8. Unless a record says
// otherwise it belongs to the sender and lives for the call only.
class CTableRecord;
namespace KeptSummary {
struct Definition;
}
class CXmlDomOpt;
class QDateTime;
class QComboBox;
class CGridCtrl;
class CPindlow;
class CSettingsPage;
class QPixmap;
class QImage;
struct QZNIMAGE;
class CQZNImageBox;
class QObject;
class QWidget;
struct QMetaObject;

// Menu-bar or left-bar button (PM_UI_ADD_NAV_ITEM): the sender fills it, the
// host copies what it keeps and takes over the picture.
struct NAV_ITEM {
    const char *text;       // caption, menu bar only; may be null
    const char *tooltip;    // may be null
    QPixmap *bitmap;        // new'd by the sender; the host deletes it when the entry goes at logout
    MODULE_HANDLE owner;    // receives PM_HOST_COMMAND on a click; nullptr = host
    uint16_t group;         // menu-bar group; only the low byte is kept
    uint16_t command;       // 1-255, sent back in PM_HOST_COMMAND; 0 = separator
};

// b of PM_UI_ADD_NAV_ITEM: the bar the entry goes on.
enum NavBar : int { NAV_BAR_MENU = 1, NAV_BAR_LEFT = 10 };

// *b of PM_UI_ADD_PAGE (a char, in and out): the kind of page asked for; the
// host answers the page's number there (0: not added).
enum PageKind : char { PAGE_GROUP_TAB = 1, PAGE_PANE = 2, PAGE_LEFT_BAR = 11 };

// Group tab, pane or left-bar page (PM_UI_ADD_PAGE): the sender fills it and
// keeps owning the window; the host puts the window into its bar.
struct PAGE_ITEM {
    const char *caption;    // tab text; may be null for panes
    QWidget *window;        // may be null (a tab without a window)
    QPixmap *icon;          // new'd by the sender; the host keeps it and deletes pane pictures at logout
    int32_t active;         // non-zero: show this page at once
};

// View to open in a frame of the sender's choice (PM_VIEW_OPEN_EX): filled by
// the sender for the call. A class is the view's &Class::staticMetaObject.
struct VIEW_OPEN {
    const QMetaObject *viewClass;
    const QMetaObject *frameClass;  // nullptr = the host's plain child frame
    const char *title;              // tab text
    int32_t checkBox;               // non-zero: the tab gets a tick box
};

// View list (b of PM_VIEW_FIND_ALL and PM_VIEW_LIST_CHECKED): owned by the
// sender; the host appends views at its end and never clears it.
using VIEW_LIST = std::list<QWidget *>;

// Hot key (a of PM_UI_ADD_HOTKEY): bits 16-23 the command, bits 0-7 the
// Windows virtual-key code (F1 = 0x70); the other bits are ignored.
using HOTKEY_CODE = int32_t;
constexpr HOTKEY_CODE MakeHotkeyCode(uint8_t command, uint8_t key) { return (command << 16) | key; }
constexpr uint8_t HotkeyCommand(HOTKEY_CODE code) { return static_cast<uint8_t>(code >> 16); }
constexpr uint8_t HotkeyKey(HOTKEY_CODE code) { return static_cast<uint8_t>(code); }

// Right (PM_RIGHT_REGISTER): the owning module fills it, usually on its
// stack; the users module copies it whole, texts included.
struct RIGHT_ITEM {
    int32_t id;
    const char *name;       // caption in the rights tree
    int32_t group;
    const char *groupName;  // may be empty
};

// Operation log entry (PM_LOG_WRITE): the sender fills it on its stack; the
// log module sets objId to null when the row could not be written.
struct LOG_RECORD {
    const char *oper;       // action
    const char *obj;        // kind of object
    const char *objId;      // the object's row id, or null
    const char *note;       // description shown in the log
    uint16_t token;         // NET_ code of the change, 0 = none
    // The caller's connection inside its open transaction, or null. The log
    // module writes the row there once and never commits or rolls back, so
    // the line goes with the save: a save rolled back leaves no line.
    IDbRecordset *connection = nullptr;
};

// Change notice between workstations (PM_NET_SEND, PM_NET_RECEIVED, WM_NET_RECORD):
// built by the sender; a receiver reads it during its call only and copies what it keeps.
struct NET_RECORD {
    uint32_t flags;         // low 16 bits the NET_ code, high 16 bits NET_FLAG_ bits
    const void *data;       // payload, or null (then there is none whatever len says)
    uint32_t len;           // payload bytes; at most NET_RECORD_MAX_LEN to be transmitted
};

constexpr uint32_t NET_FLAG_ADDRESSED = 0x10000;       // first 34 payload bytes: the one user it is for
constexpr uint32_t NET_FLAG_POPUP = 0x40000;           // bring it to the user's attention at once
constexpr uint32_t NET_FLAG_ALERT = 0x80000;           // sent even from the head office; chat plays a sound
constexpr uint32_t NET_FLAG_REQUEST = 0x100000;        // expects the same code back with NET_FLAG_REPLY
constexpr uint32_t NET_FLAG_REPLY = 0x200000;
constexpr uint32_t NET_FLAG_PUSH = 0x400000;           // data push of the synchronisation
constexpr uint32_t NET_FLAG_CLEARED_ON_SEND = 0x800000; // no sender sets it; the service clears it
constexpr uint32_t NET_FLAG_FROM_LAN = 0x1000000;      // set by the service on every record it transmits
constexpr uint32_t NET_EVENT_MASK = 0xFFFF;
constexpr uint32_t NET_RECORD_MAX_LEN = 1016;
constexpr uint32_t NET_ID_FIELD_SIZE = 34;             // ids and short texts in payloads, NUL-padded

constexpr uint16_t NetEventCode(uint32_t flags) { return static_cast<uint16_t>(flags & NET_EVENT_MASK); }

constexpr int32_t TABLE_FLAG_BUSINESS = 1;   // business data: patients, charges, stock
constexpr int32_t TABLE_FLAG_BASIC = 2;      // basic data: terms, staff, rights
constexpr int32_t TABLE_FLAG_HIDDEN = 8;     // travels only as the detail of another table

// Table registration (PM_TABLE_REGISTER): new'd by the owning module together
// with its prototypes; the table registry keeps it for the whole run and then
// deletes it with record, detailRecord and detailRecord2. Texts are never
// freed, so they are string literals.
struct TABLE_DESC {
    CTableRecord *record = nullptr;         // detached prototype; null = skipped by every run
    int32_t version = 0;                    // number of the table's last upgrade step
    const char *caption = "";
    int32_t flags = 0;                      // TABLE_FLAG_ bits; the synchronisation reads the others
    const char *dateColumn = "";            // "" = rows have no date range
    int32_t dateFormat = 1;                 // 1 = "%Y%m%d", anything else = "%Y-%m-%d" text
    CTableRecord *detailRecord = nullptr;   // prototype of the rows belonging to a row of this table
    CTableRecord *detailRecord2 = nullptr;  // only freed by the registry
    const char *detailLink = "";            // column of the detail table holding this row's key
    const char *patientColumn = "";         // "" = not exported by patient
    uint16_t addCode = 0;                   // NET_ codes of row changes, 0 = none
    uint16_t changeCode = 0;
    uint16_t deleteCode = 0;
    int32_t syncMode = 1;
    // The summaries kept by triggers that sum this table's rows (their
    // source as r, named by this table's key) with their details: a copy of
    // many rows keeps them set-wise. Owned by the module for the process's life.
    const std::vector<const KeptSummary::Definition *> *keptSummaries = nullptr;
};

// Staff list entry (PM_STAFF_LIST_*): the staff register appends copies to
// the sender's WORKER_LIST, which owns them. Combo boxes that PM_STAFF_PICK_IN_COMBO
// searches keep a pointer to one in each item's Qt::UserRole data, stored as
// QVariant::fromValue(static_cast<void *>(item)).
struct WORKER_ITEM {
    QString id;
    QString name;
};
using WORKER_LIST = std::list<WORKER_ITEM>;

// Staff categories: the bits of column worker.sort and of every category mask.
enum WORKER_SORT : int32_t {
    WORKER_SORT_DOCTOR = 1,
    WORKER_SORT_NURSE = 2,
    WORKER_SORT_LOGISTICS = 4,
    WORKER_SORT_ASSISTANT_DOCTOR = 8,
    WORKER_SORT_CASHIER = 16,            // front desk and cashier
    WORKER_SORT_SALESMAN = 32,
    WORKER_SORT_TECHNICIAN = 64,
    WORKER_SORT_COUNSELLOR = 128,
    WORKER_SORT_STOCK_RECIPIENT = 256,
    WORKER_SORT_OTHERS = 512,
    WORKER_SORT_FULL_TIME = 0x400,       // only in the staff cache: employed full time
    WORKER_SORT_QUICK_CHARGE = 0x800,    // PM_STAFF_LIST_ACTIVE mask: append {"", "快速收费"}
};

// Owner and date of a record (PM_STAFF_CAN_MODIFY, PM_STAFF_CAN_DELETE).
struct RECORD_STAMP {
    const char *owner;   // worker id
    const char *date;    // "YYYYMMDD" with at most one more character, or "YYYY-MM-DD..."
};

// a of PM_STAFF_LIST_BY_DOMAIN.
struct STAFF_DOMAIN_QUERY {
    const char *domainId;   // directory id
    int32_t mask;           // WORKER_SORT bits, 0 = every category
};

// b of PM_STAFF_REPLACED: every stored staff id oldId becomes newId. A
// module whose rows stay as they were appends "its name：why" to notDone
// (the sender's, or null when it asks nothing back).
struct STAFF_REPLACEMENT {
    const char *oldId;
    const char *newId;
    QStringList *notDone = nullptr;
};

// a of PM_CARD_FORGET_RECEIPTS: rs is the caller's, inside its open
// transaction; done is preset true and cleared when a statement failed.
struct CARD_RECEIPTS_FORGET {
    const QStringList *receipts;
    IDbRecordset *rs;
    bool done = true;
};

// a of PM_ORG_IS_WITHIN; b is a one-byte result, 1 when id lies within ancestorId.
struct DOMAIN_PAIR {
    const char *id;
    const char *ancestorId;
};

// Term class (PM_TERM_REGISTER_CLASS): the term dictionary copies it.
struct TERM_CLASS {
    int32_t classId;
    const char *caption;   // shown in the term maintenance dialog
};

// One term of the term dictionary's cache, owned by the dictionary. Senders
// of PM_TERM_LIST get pointers into the cache and copy what they keep.
struct TERM_ITEM {
    QString id;
    QString name;
    QString spell;      // pinyin initials, the quick-search key
    int32_t classId;
    int32_t code;       // order within the class
};
using TERM_LIST = std::list<TERM_ITEM *>;

// The current patient (b of PM_PATIENT_GET_CURRENT): both empty when none.
struct PATIENT_ID_NAME {
    QString id;     // 32 hexadecimal digits
    QString name;
};

// A patient to create and register (a of PM_PATIENT_REGISTER_VISIT from the
// appointments): the registration dialog starts with these filled in.
struct NEW_PATIENT_SEED {
    QString name;
    QString mobile;
};

// Member price level (PM_CHARGE_LIST_PRICE_LEVELS appends copies to the
// sender's PRICE_LEVEL_LIST): 0 the normal price, 1, 2 and 4 the others.
struct PRICE_LEVEL {
    int32_t level;
    QString name;
};
using PRICE_LEVEL_LIST = std::list<PRICE_LEVEL>;

// Search page (PM_SEARCH_REGISTER_PAGE): the search host copies it; the page
// object belongs to the registering module for the whole run.
struct SEARCH_PAGE {
    const char *caption;
    QWidget *page;          // null = a separator
};

// Annual statistic kind (PM_STAT_REGISTER_KIND), copied by the statistics window.
struct STAT_KIND {
    int32_t kindId;
    MODULE_HANDLE owner;
    const char *title;
    const char *xLabel;
    const char *unit;
};

// a of PM_STAT_QUERY_ANNUAL; b is a STAT_MONTH_ROWS the owner of the kind fills.
struct STAT_QUERY {
    int32_t kindId;
    MODULE_HANDLE owner;
    int32_t year[3];
    int32_t yearCount;
};
struct STAT_MONTH_ROW {
    QString label;
    int32_t value[3];
};
using STAT_MONTH_ROWS = QList<STAT_MONTH_ROW>;

// Text-message task kind (b of PM_SMS_REGISTER_TASK_KIND), copied by the SMS module.
struct SMS_TASK_KIND {
    int32_t kind;
    const char *name;
};

// One stored message task, owned by the SMS module.
struct SMS_TASK {
    QString id;
    QString name;
    QString text;
    QString parameter;  // the owner's business; a number of days for the patient kinds
    QString time;       // "HH:MM"
    QString lasttime;
    int32_t kind;
    bool active;
};

// a of PM_SYNC_REFRESH, sender-owned. When the reply comes (or after the
// time-out, result -1) the notify object gets a queued call of its slot
// "syncRefreshDone(QString key, int result)".
struct SYNC_REQUEST {
    const char *key = nullptr;    // a table name, or the key text of the request
    const char *where = nullptr;  // SQL text or null
    uint32_t flags = 0;           // extra NET_FLAG_ bits of the workstation record
    QObject *notify = nullptr;
};

// Recipient and text of PM_SMS_QUEUE / PM_SMS_COMPOSE, sender-owned.
struct SMS_RECIPIENT {
    const char *name;
    const char *mobile;
};
struct SMS_TEXT {
    const char *text;
    const char *sendTime;   // "%Y-%m-%d %H:%M"
};
// b of PM_SMS_COMPOSE_CHOICE (a = SMS_RECIPIENT*): what the compose window
// offers for that recipient; sender-owned for the call.
struct SMS_CHOICE_TEXT {
    const char *salutation; // null: none
    const char *text;       // the booking: "%Y-%m-%d %H:%M" then the doctor's name
};
// b of PM_SMS_COMPOSE_AT (a = SMS_RECIPIENT*), sender-owned for the call.
struct SMS_COMPOSE_TEXT {
    const char *salutation; // null: none
    const char *text;       // null: the compose window's text stays
};

// A follow-up call to prefill (a of PM_REVIEW_NEW), sender-owned for the call.
struct REVIEW_REQUEST {
    QString patient;
    QString doctor;
    QString source;          // id of the record it follows
    int32_t sourceKind = 0;  // 2 a receipt, 3 a treatment record
    QString date;            // YYYYMMDD
};

// One entry of the regions and partners directory's cache, owned by it: loaded
// once, changed in place by the directory editor, valid until the editor
// deletes that node.
struct DOMAIN_ITEM {
    QString id;
    QString parent;
    QString name;
    int32_t kind;        // organisation type in the upper 16 bits, node kind in the lower
    int32_t attribute;   // bit flags
    QString code;
};
// b of PM_ORG_GET_DOMAINS: a DOMAIN_LIST** preset to null, set to the directory's cached list.
using DOMAIN_LIST = std::list<DOMAIN_ITEM *>;

// A configurable payment method of the charge module (PM_CHARGE_LIST_PAYMENT_METHODS
// hands out pointers into the charge module's list).
struct PAY_METHOD {
    int32_t id = 0;           // 1, 2, 4 ... 64: its bit in the parameter ChargePayment
    QString name;
    QString column;           // receipt column of the amount paid this way
    int32_t number = 0;       // term class of its notes
    QString noteColumn;       // receipt column of the note
    bool enabled = false;
};
using PAY_METHOD_LIST = std::list<PAY_METHOD *>;

// b of PM_IMAGE_GET_FILES and PM_IMAGE_SELECT: local copies of one stored
// picture, filled by the image archive for the sender.
// a of PM_FILE_STORE: the store copies the bytes during the call.
struct FILE_BLOB {
    const void *data = nullptr;
    uint32_t length = 0;
    const char *extension = nullptr;   // without the dot: "jpg", the picture's own, "gph" for a drawing
};

// b of PM_IMAGE_IMPORT_FILES, PM_IMAGE_IMPORT_FILE, PM_IMAGE_IMPORT_CLIPBOARD
// and PM_IMAGE_IMPORT_BITMAP, owned by the sender. PM_IMAGE_IMPORT_FILES
// hands the last new picture's id back in owner.
struct IMAGE_IMPORT {
    QString owner;    // patient id
    QString path;     // local file to import
    QString note;
    QString param1;   // the picture's id in an imaging system, "" when none
};

struct PICTURE_FILES {
    QString graphPath;   // the annotated copy
    QString imagePath;   // the picture itself; empty when there is none
    QString note;
    QString extra;
};

// a of PM_ACCOUNT_GET_MONTH_SALARY, sender-owned for the call.
struct SALARY_QUERY {
    const char *worker;   // a worker id
    const char *month;    // "YYYYMM", compared with salary.date as text
};
// b of PM_SYNC_QUERY (a = the key text, the patient id), sender-owned. When
// the head office answered (or after the time-out, result -1) the notify
// object gets a queued call of its slot "syncQueryDone(QString key, int result)".
struct SYNC_QUERY {
    uint16_t kind = 0;            // NET_ code naming the rows wanted
    QObject *notify = nullptr;
};
// b of PM_SYNC_PUSH_DATA, sender-owned. The notify object of its SYNC_REQUEST
// gets "syncPushDataDone(QString key, int value, QString text, int result)";
// that of PM_SYNC_PUSH "syncPushDone(QString key, QString where, QString text, int result)".
struct SYNC_PUSH_VALUE {
    const char *text = nullptr;
    int32_t value = 0;            // sent as 4 bytes
};

// One print data file to print and delete (a of PM_PRINT_DOCUMENT), sender-owned.
struct PRINT_JOB {
    QString dataFile;   // full path from PM_PRINT_NEW_DATA_FILE
    QString kind;       // printable kind, names the control file
};

// Several data files of one kind, one dialog (a of PM_PRINT_BATCH), sender-owned.
struct PRINT_BATCH {
    QString dataFiles;  // full paths, each followed by ";"
    QString kind;
    bool done;          // preset false; true when printing ran
};

// A charge prepared by another module (a of PM_CHARGE_OPEN_REQUEST; b is the
// CHARGE_REQUEST_LIST of its items). Sender-owned; both must outlive the
// modal charge dialog the call opens.
struct CHARGE_REQUEST {
    const char *sourceId;    // the plan or prescription billed
    const char *receiptId;   // "" for a new receipt
    const char *patientId;
    const char *doctorId;
};
struct CHARGE_REQUEST_ITEM {
    QString name;
    QString category;
    double price = 0;
    QString unit;
    double quantity = 0;
    double amount = 0;       // negative: price times quantity
    QString tooth;           // tooth tokens such as "*11*21"
    QString alias;
    QString stdid;           // standard id, replaces alias and category when found
    QString finance2;
    QString planItem;        // the treatment-plan item charged (its tp_detail id), "" otherwise
};
using CHARGE_REQUEST_LIST = std::list<CHARGE_REQUEST_ITEM>;

// The member card and promotion of a receipt being charged. In/out of
// PM_CARD_FIND_FOR_PATIENT (a = QString* patient id, b = this),
// PM_CARD_REOPEN_RECEIPT (a = this with receipt set), PM_CARD_COMMIT_PLAN_USAGE
// (a = this) and PM_CARD_SHOW_DISCOUNTS (b = this). PM_CARD_LIST_PROMOTIONS
// (a = promotion type, b = CARD_CONTEXT_LIST*) appends new'd objects the
// sender deletes. planName is "无" when there is no plan.
struct CARD_CONTEXT {
    QString plan;
    QString planName;
    QString card;
    QString cardCode;
    QString receipt;
    QString statusText;
    float max = 0;        // the most discount allowed, 0 = no limit
    float feeratio = 0;
    bool bRound = false;  // the due amount is cut to whole units
};
using CARD_CONTEXT_LIST = std::list<CARD_CONTEXT *>;

// a of PM_CARD_CALC_DISCOUNT, b = double* preset 0: the line's amount after
// the plan's or the card category's discount (the amount when neither applies).
struct CARD_DISCOUNT_QUERY {
    QString topCategory;
    QString item;
    QString year;
    double amount = 0;
    const char *plan = nullptr;
    const char *card = nullptr;
    int32_t quantity = 0;
};

// b of PM_CARD_PAY and PM_CARD_ADD_POINTS; a = int32_t* out, 1 when done.
struct CARD_PAYMENT {
    double amount = 0;                  // in: taken from the card, or the amount the points are for
    double paid = 0;
    int32_t points = 0;                 // out
    const char *cardId = nullptr;       // may be null: the patient's card
    const char *receiptId = nullptr;
    double bonus = 0;                   // out: gift money used
    const char *patientId = nullptr;
    // The caller's connection inside its open transaction (a charge save, the
    // points of a receipt). The card module confirms with the user, then
    // writes on this connection and never commits or rolls back, so a failed
    // save takes the card movement back with everything else.
    IDbRecordset *connection = nullptr;
    // out, with a connection: the card module's announcement and log line of
    // the movement. The caller runs it once its transaction has committed and
    // drops it otherwise, so no desk hears of a movement that was rolled back.
    std::function<void()> afterCommit;
    // in, PM_CARD_PAY: the user confirms the card and the amount now, before
    // the caller opens its transaction, and nothing is written; the card
    // module leaves in `store` the writing of what was confirmed. The caller
    // runs store(connection) inside its transaction: it writes there without
    // a dialog, fills points, bonus, paid and afterCommit, and is false when
    // the card cannot pay any more (another desk spent the money).
    bool chooseOnly = false;
    std::function<bool(IDbRecordset *)> store;
    // out of store, when false: why the card refused (its balance, the
    // receipt's card part already paid); empty when a statement failed.
    QString refusal;
};

// b of PM_CARD_COMMIT_PLAN_USAGE: the charge save's connection inside its
// open transaction. The card module counts the promotion's use and writes
// the item uses there without committing; when the promotion or a limited
// item has no use left it writes nothing and names it in refusal, and the
// caller rolls back. afterCommit: its caches and announcements, run by the
// caller once committed and dropped otherwise.
struct CARD_USAGE_STORE {
    IDbRecordset *connection = nullptr;
    QString refusal;
    std::function<void()> afterCommit;
};

// a of PM_CARD_VOID_RECEIPT (b = int32_t* out, preset 0, non-zero when the
// card side of the receipt was given back): a voided or refunded receipt and
// the receipt that reverses it.
struct CARD_VOID {
    const char *receiptId = nullptr;
    const char *voidId = nullptr;
    // A refund's approval: its connection inside the open transaction; the
    // card module writes there without committing, and puts its
    // announcements into *afterCommit for the caller to run after its commit.
    // Null: the card module uses a transaction of its own.
    IDbRecordset *connection = nullptr;
    std::function<void()> *afterCommit = nullptr;
};

// a of PM_CARD_SUM_FIGURES (b = int32_t* out, preset 0, 1 when written): a
// card's money, bonus, consumption and points written again as the sum of
// its operations on `connection`, inside the caller's open transaction (the
// card row locked first, then its operations; never committed there). The
// transfer station sends it when it carries a card or its operation to the
// head office, so every branch's operation counts in the card's figures.
struct CARD_FIGURES_SUM {
    IDbRecordset *connection = nullptr;
    QString cardId;
};

// Entries the charge module appends to the sender's lists: b of
// PM_CHARGE_LIST_STANDARDS and PM_CHARGE_LIST_CATEGORIES (ID_NAME_LIST) and
// of PM_CHARGE_LIST_STANDARD_DETAILS (STANDARD_ITEM_LIST). Copies: they stay
// valid when the charge module reloads its price list.
struct ID_NAME_REF {
    QString id;
    QString name;
};
using ID_NAME_LIST = std::list<ID_NAME_REF>;
struct STANDARD_ITEM {
    QString id;
    QString name;
    QString category;
    QString alias;
    QString unit;
    float price = 0;
};
using STANDARD_ITEM_LIST = std::list<STANDARD_ITEM>;

// a of PM_CHARGE_CATEGORY_IS_UNDER; b is a one-byte result, 1 when category
// is ancestor or lies below it.
struct CATEGORY_PAIR {
    const char *category;
    const char *ancestor;
};

// New totals of one stock item (payload of NET_STOCK_ITEM_BALANCE, exactly
// 42 bytes): every workstation's item cache takes them.
#pragma pack(push, 1)
struct ITEM_BALANCE_DATA {
    char id[NET_ID_FIELD_SIZE];   // item id, NUL-padded
    float quantity;
    float price;                  // average cost price
};
#pragma pack(pop)
static_assert(sizeof(ITEM_BALANCE_DATA) == 42, "the record travels as 42 bytes");

// END SHARED RECORDS

// ---- Message arguments -----------------------------------------------------
// The types of a and b of a message, stated once. A sender writes
//   BusSend<PM_STAFF_GET_NAME>(busSend, id.constData(), &name);
// and the compiler checks both arguments against the row below; a handler
// reads them back as the same types:
//   module->OnGetName(BusArgA<PM_STAFF_GET_NAME>(a), BusArgB<PM_STAFF_GET_NAME>(b));
// Every message a module sends or serves has a row; a new message gets its
// row before its first send or handler.
// "out": the receiver fills it; "in": the receiver only reads it; nothing is
// owned by the receiver unless the row says so.
template <int Id>
struct BusMessage;   // no row: BusSend<Id>, BusArgA<Id> and BusArgB<Id> do not compile

#define Q8_BUS_MESSAGE(ID, TYPE_A, TYPE_B) \
    template <> \
    struct BusMessage<ID> { \
        using A = TYPE_A; \
        using B = TYPE_B; \
    }

namespace BusArgs {
inline intptr_t ToArg(std::nullptr_t) { return 0; }
template <typename T>
intptr_t ToArg(T *pointer) { return reinterpret_cast<intptr_t>(pointer); }
template <typename T>
intptr_t ToArg(T value) { return static_cast<intptr_t>(value); }

template <typename T>
T FromArg(intptr_t value)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<T>(value);
    else
        return static_cast<T>(value);
}
} // namespace BusArgs

// Nothing is sent on a null bus (a module before PluginInterface).
template <int Id>
void BusSend(PFN_BUS_SEND send, typename BusMessage<Id>::A a, typename BusMessage<Id>::B b)
{
    if (send)
        send(Id, BusArgs::ToArg(a), BusArgs::ToArg(b));
}

// A handler's a and b, as the types of its message's row.
template <int Id>
typename BusMessage<Id>::A BusArgA(intptr_t a)
{
    return BusArgs::FromArg<typename BusMessage<Id>::A>(a);
}

template <int Id>
typename BusMessage<Id>::B BusArgB(intptr_t b)
{
    return BusArgs::FromArg<typename BusMessage<Id>::B>(b);
}

// host and life cycle
Q8_BUS_MESSAGE(PM_HOST_INIT, intptr_t, uint8_t *);          // b: proceed flag, one byte; a module clears it to be unloaded
Q8_BUS_MESSAGE(PM_HOST_START, intptr_t, int32_t *);         // b: proceed value, preset 1
Q8_BUS_MESSAGE(PM_HOST_EXIT, intptr_t, intptr_t);           // unused
Q8_BUS_MESSAGE(PM_HOST_COMMAND, intptr_t, MODULE_HANDLE);   // a: command number, b: the owner it is for
Q8_BUS_MESSAGE(PM_HOST_CLOSE_QUERY, intptr_t, uint8_t *);   // b: may close, one byte preset 1, cleared to refuse
Q8_BUS_MESSAGE(PM_SERVICE_IS_SERVED, intptr_t, int32_t *);  // a: a message id, b out: 1 when a module serves it, preset 0
Q8_BUS_MESSAGE(PM_HOST_NOW, QDateTime *, char *);          // a: in the local time, out the host's; b out or null: 1 trusted, 0 not
// database
Q8_BUS_MESSAGE(PM_DB_GET_RECORDSET, intptr_t, IDbRecordset **);   // b out: nullptr when none; borrow with CRecordsetLease
Q8_BUS_MESSAGE(PM_DB_NEW_ID, intptr_t, QString *);               // b out: a new row id
Q8_BUS_MESSAGE(PM_DB_GET_NAMED_RECORDSET, const char *, IDbRecordset **);   // a: a connection's Config.xml group; b out: nullptr when none
// b out: the column of a value the server refused on this thread since it
// last lent a recordset (too long, out of range), "" when none; emptied
Q8_BUS_MESSAGE(PM_DB_TAKE_REFUSED_COLUMN, intptr_t, QString *);
Q8_BUS_MESSAGE(PM_TABLE_REGISTER, TABLE_DESC *, intptr_t);       // a: kept and deleted by the registry
Q8_BUS_MESSAGE(PM_TABLE_UPGRADE, const char *, int32_t *);       // a: table, b: version in and out
// settings
Q8_BUS_MESSAGE(PM_SETTING_GET, const char *, QString *);         // b out: "" when absent
Q8_BUS_MESSAGE(PM_SETTING_SET, const char *, const char *);      // a: name, b: value
// rights and users
Q8_BUS_MESSAGE(PM_RIGHT_REGISTER, const RIGHT_ITEM *, intptr_t);  // a: copied
Q8_BUS_MESSAGE(PM_RIGHT_CHECK, intptr_t, int32_t *);             // a: right number, b out: 1 held, preset 0 by the sender
Q8_BUS_MESSAGE(PM_USER_GET_ID, intptr_t, QString *);             // b out: the logged-in staff member's id
// staff, patients, log, messaging
Q8_BUS_MESSAGE(PM_STAFF_GET_NAME, const char *, QString *);      // a: worker id, b out: "" when unknown
Q8_BUS_MESSAGE(PM_PATIENT_GET_NAME, const char *, QString *);    // a: patient id, b out
Q8_BUS_MESSAGE(PM_PATIENT_SELECT, const char *, intptr_t);       // a: patient id
Q8_BUS_MESSAGE(PM_PATIENT_GET_CURRENT, intptr_t, PATIENT_ID_NAME *);   // b out
Q8_BUS_MESSAGE(PM_LOG_WRITE, LOG_RECORD *, const char *);        // a: objId set to null when nothing was written; b: branch domain or null
Q8_BUS_MESSAGE(PM_NET_SEND, NET_RECORD *, intptr_t);             // a: its flags changed in place when transmitted
Q8_BUS_MESSAGE(PM_NET_RECEIVED, const NET_RECORD *, intptr_t);   // b: 1 for this workstation's own echo
Q8_BUS_MESSAGE(PM_NET_SEND_DIRECT, NET_RECORD *, intptr_t);      // a: sent to the chain side as is; no module serves it yet
Q8_BUS_MESSAGE(PM_NET_GET_STATUS, int32_t *, int32_t *);         // a out or null: the mode; b out or null: 1 with a send socket
Q8_BUS_MESSAGE(PM_NET_GET_LOCAL_ADDRESS, intptr_t, QString *);   // b out or null: the bound address, "" without a send socket
Q8_BUS_MESSAGE(PM_REVIEW_NEW, const REVIEW_REQUEST *, intptr_t);   // opens the revisit dialog prefilled
// member cards
Q8_BUS_MESSAGE(PM_CARD_VOID_RECEIPT, const CARD_VOID *, int32_t *);   // b out: preset 0 by the sender
Q8_BUS_MESSAGE(PM_CARD_SUM_FIGURES, const CARD_FIGURES_SUM *, int32_t *);   // b out: preset 0 by the sender
// regions and partners directory
Q8_BUS_MESSAGE(PM_ORG_GET_DOMAINS, intptr_t, DOMAIN_LIST **);       // b out: the cached list itself; untouched when null
Q8_BUS_MESSAGE(PM_ORG_GET_NAME, const char *, QString *);           // a: node id, "" = this branch's LocalDomainName; b out: "" when unknown
Q8_BUS_MESSAGE(PM_ORG_GET_CLASS, const char *, int32_t *);          // a: node id, b out: packed class, 0 when unknown
Q8_BUS_MESSAGE(PM_ORG_GET_PATH, const char *, QString *);           // a: node id, b out: "top/…/node/", at most 31 names
Q8_BUS_MESSAGE(PM_ORG_IS_WITHIN, const DOMAIN_PAIR *, uint8_t *);   // b out: 1 when id equals or lies below ancestorId
Q8_BUS_MESSAGE(PM_ORG_NEW_SUPPLIER, QWidget *, QString *);        // a: the window it opens over; b out: the id of the stock supplier the user added, "" when none
// print service
Q8_BUS_MESSAGE(PM_PRINT_NEW_DATA_FILE, CXmlDomOpt *, QString *);   // a: filled with a new data file's document, b out: its path, "" when none
Q8_BUS_MESSAGE(PM_PRINT_BATCH, PRINT_BATCH *, intptr_t);           // a: done set when printing ran
// head-office synchronisation
Q8_BUS_MESSAGE(PM_SYNC_QUEUE, const char *, int32_t *);          // a: record id, b in: its NET_ code, out: 1 queued, 2 already sent, 0 failed; tells the user
Q8_BUS_MESSAGE(PM_SYNC_QUEUE_SILENT, const char *, int32_t *);   // a: record id, b in: its NET_ code, out: 1 queued, 2 already sent, 0 failed
// windows, views and the bars
Q8_BUS_MESSAGE(PM_UI_ADD_PAGE, const PAGE_ITEM *, char *);        // b: PageKind in, the page's number out (0: not added)
Q8_BUS_MESSAGE(PM_UI_SHOW_PAGE, const char *, QWidget *);         // a: tab caption or null, b: the window to bring up
Q8_BUS_MESSAGE(PM_UI_ADD_NAV_ITEM, const NAV_ITEM *, intptr_t);   // b: NavBar; the host copies what it keeps, takes the bitmap
Q8_BUS_MESSAGE(PM_UI_ADD_HOTKEY, HOTKEY_CODE, MODULE_HANDLE);     // b: the owner the command goes to
Q8_BUS_MESSAGE(PM_UI_NOTIFY, const char *, const char *);         // a: title, b: text
Q8_BUS_MESSAGE(PM_UI_NOTIFY_STICKY, const char *, const char *);  // a: title, b: text; stays until clicked
Q8_BUS_MESSAGE(PM_VIEW_FIND, const QMetaObject *, QWidget **);    // b out: the open view of that class, or null
Q8_BUS_MESSAGE(PM_VIEW_FIND_ALL, const QMetaObject *, VIEW_LIST *);   // b: appended to
Q8_BUS_MESSAGE(PM_VIEW_LIST_CHECKED, intptr_t, VIEW_LIST *);      // b: the ticked views appended
Q8_BUS_MESSAGE(PM_VIEW_ACTIVATE, QWidget *, intptr_t);
Q8_BUS_MESSAGE(PM_VIEW_OPEN, const QMetaObject *, const char *);      // b: tab text; an open view of the class comes up
Q8_BUS_MESSAGE(PM_VIEW_OPEN_NEW, const QMetaObject *, const char *);  // b: tab text; always a new view
Q8_BUS_MESSAGE(PM_VIEW_OPEN_EX, const VIEW_OPEN *, QWidget **);       // b out: the new view, or null
Q8_BUS_MESSAGE(PM_HOST_IS_HEAD_OFFICE, intptr_t, int32_t *);      // b out: 1 at the head office
Q8_BUS_MESSAGE(PM_HOST_GET_SELFMODE, intptr_t, int32_t *);        // b out: the host's self mode
Q8_BUS_MESSAGE(PM_DB_GET_SERVER_ADDRESS, QString *, intptr_t);    // a out: the database server's address
Q8_BUS_MESSAGE(PM_USER_LOGIN, intptr_t, intptr_t);
Q8_BUS_MESSAGE(PM_USER_LOGOUT, const char *, intptr_t);        // a: the leaving user's staff id
// patient service
Q8_BUS_MESSAGE(PM_PATIENT_CHANGED, intptr_t, intptr_t);
// a: patient id, b: his name as stored (UTF-8, char8_t so that a member may take the id alone)
// or null; sent while his row is marked as being deleted (saves refuse him), before it goes;
// sent again at a later start while the mark stands, so a receiver's part deletes what is left
Q8_BUS_MESSAGE(PM_PATIENT_DELETING, const char *, const char8_t *);
Q8_BUS_MESSAGE(PM_PATIENT_ROWS_KEPT, const char *, intptr_t);
Q8_BUS_MESSAGE(PM_CARD_FORGET_RECEIPTS, CARD_RECEIPTS_FORGET *, intptr_t);
Q8_BUS_MESSAGE(PM_PATIENT_GET_CURRENT_NUMBER, intptr_t, QString *);   // b out: the current patient's record number
Q8_BUS_MESSAGE(PM_PATIENT_GET_NUMBER, const char *, QString *);   // a: patient id, b out: record number
Q8_BUS_MESSAGE(PM_PATIENT_GET_MOBILE, const char *, QString *);
Q8_BUS_MESSAGE(PM_PATIENT_GET_PHONE, const char *, QString *);
Q8_BUS_MESSAGE(PM_PATIENT_GET_SALUTATION, const char *, QString *);
Q8_BUS_MESSAGE(PM_PATIENT_GET_LAST_DOCTOR, intptr_t, QString *);  // b out: QString[2], id and name; see SelectedPatientLastDoctor
Q8_BUS_MESSAGE(PM_PATIENT_GET_FEE_TYPE, intptr_t, int32_t *);     // b out: the current patient's price level
Q8_BUS_MESSAGE(PM_PATIENT_IS_FIRST_VISIT, const char *, bool *);  // a: patient id, b out
Q8_BUS_MESSAGE(PM_PATIENT_IS_ACTIVE, const char *, bool *);
Q8_BUS_MESSAGE(PM_PATIENT_VISITED_TODAY, const char *, bool *);
Q8_BUS_MESSAGE(PM_PATIENT_REFUSES_SMS, const char *, bool *);
Q8_BUS_MESSAGE(PM_PATIENT_GET_QUICK_SEARCH, intptr_t, CPindlow **);   // b out: the patient module's quick-search edit, untouched without one
Q8_BUS_MESSAGE(PM_PATIENT_REGISTER_VISIT, const NEW_PATIENT_SEED *, QString *);   // a: null = the current patient; b: search text in, patient id out
Q8_BUS_MESSAGE(PM_PATIENT_DIAL, const char *, intptr_t);          // a: the number
// staff register
Q8_BUS_MESSAGE(PM_STAFF_GET_USER_NAME, intptr_t, QString *);
Q8_BUS_MESSAGE(PM_STAFF_GET_USER_SECTION, intptr_t, QString *);
Q8_BUS_MESSAGE(PM_STAFF_GET_SECTION, const char *, QString *);    // a: worker id
Q8_BUS_MESSAGE(PM_STAFF_GET_BRANCH, const char *, QString *);     // a: worker id, b out: department
Q8_BUS_MESSAGE(PM_STAFF_GET_PHONES, const char *, QString *);     // a: worker id, b out: QString[2], phone and mobile
Q8_BUS_MESSAGE(PM_STAFF_GET_SORT, const char *, int32_t *);       // b out: WORKER_SORT bits, 0 when unknown
Q8_BUS_MESSAGE(PM_STAFF_GET_SCOPE_CONDITION, const char *, QString *);   // a: column, b out: an SQL condition ("a.Server": a branch one is "a.section=...")
Q8_BUS_MESSAGE(PM_STAFF_SECTION_ALLOWED, const char *, int32_t *);       // a: branch id, b out: 1 or 0
Q8_BUS_MESSAGE(PM_STAFF_LIST_ACTIVE, intptr_t, WORKER_LIST *);    // a: WORKER_SORT mask, b: appended to
Q8_BUS_MESSAGE(PM_STAFF_LIST_FOR_ENTRY, intptr_t, WORKER_LIST *);
Q8_BUS_MESSAGE(PM_STAFF_LIST_WITH_RIGHT, intptr_t, WORKER_LIST *);  // a: right id
Q8_BUS_MESSAGE(PM_STAFF_LIST_BY_DOMAIN, const STAFF_DOMAIN_QUERY *, WORKER_LIST *);
Q8_BUS_MESSAGE(PM_STAFF_CAN_MODIFY, const RECORD_STAMP *, int32_t *);   // b out: 1 or 0
Q8_BUS_MESSAGE(PM_STAFF_CAN_DELETE, const RECORD_STAMP *, int32_t *);
Q8_BUS_MESSAGE(PM_STAFF_PICK_IN_COMBO, intptr_t, QComboBox *);    // a: flags
Q8_BUS_MESSAGE(PM_STAFF_PICK, intptr_t, QString *);               // a: WORKER_SORT mask, b out: unchanged on cancel
Q8_BUS_MESSAGE(PM_STAFF_REPLACED, intptr_t, const STAFF_REPLACEMENT *);   // a: 1; b: its notDone appended to
// term dictionary
Q8_BUS_MESSAGE(PM_TERM_REGISTER_CLASS, const TERM_CLASS *, intptr_t);   // a: copied
Q8_BUS_MESSAGE(PM_TERM_LIST, intptr_t, TERM_LIST *);              // a: class id, b: appended to, never cleared
Q8_BUS_MESSAGE(PM_TERM_GET_NAME, const char *, QString *);        // a: term id, b out: "" when unknown
Q8_BUS_MESSAGE(PM_TERM_OPEN_EDITOR, intptr_t, intptr_t);
// settings
Q8_BUS_MESSAGE(PM_SETTING_IS_HEAD_OFFICE, intptr_t, int32_t *);   // b out: 1 when DBClass is "head"
Q8_BUS_MESSAGE(PM_SETTING_OPEN, intptr_t, intptr_t);              // a: non-zero the system sheet, b: non-zero the local sheet
Q8_BUS_MESSAGE(PM_SETTING_ADD_PAGE, CSettingsPage *, intptr_t);   // b: non-zero for the system sheet
// charge
Q8_BUS_MESSAGE(PM_CHARGE_NEW, intptr_t, intptr_t);
Q8_BUS_MESSAGE(PM_CHARGE_OPEN_REQUEST, const CHARGE_REQUEST *, const CHARGE_REQUEST_LIST *);
Q8_BUS_MESSAGE(PM_CHARGE_IS_PAID, const char *, bool *);          // a: receipt id
Q8_BUS_MESSAGE(PM_CHARGE_LIST_STANDARDS, const char *, ID_NAME_LIST *);            // a: category id or null
Q8_BUS_MESSAGE(PM_CHARGE_LIST_STANDARD_DETAILS, const char *, STANDARD_ITEM_LIST *);
Q8_BUS_MESSAGE(PM_CHARGE_LIST_CATEGORIES, intptr_t, ID_NAME_LIST *);
Q8_BUS_MESSAGE(PM_CHARGE_LIST_PRICE_LEVELS, intptr_t, PRICE_LEVEL_LIST *);
Q8_BUS_MESSAGE(PM_CHARGE_GET_PRICE_LEVEL_NAME, const int32_t *, QString *);
Q8_BUS_MESSAGE(PM_CHARGE_HAS_PRICE_LEVELS, intptr_t, bool *);
Q8_BUS_MESSAGE(PM_CHARGE_LIST_PAYMENT_METHODS, intptr_t, PAY_METHOD_LIST *);
Q8_BUS_MESSAGE(PM_CHARGE_CATEGORY_IS_UNDER, const CATEGORY_PAIR *, bool *);
Q8_BUS_MESSAGE(PM_CHARGE_GET_PLAN_STATE_NAME, const int32_t *, QString *);   // a: plan state
// appointments, log, printing, table registry
Q8_BUS_MESSAGE(PM_BOOKING_NEW, const char *, QString *);          // a: mobile or null, b out: "" on cancel
Q8_BUS_MESSAGE(PM_BOOKING_ITEM_NAMES, const char *, QString *);   // a: tag list, b out: names
Q8_BUS_MESSAGE(PM_LOG_SHOW_OBJECT, const char *, intptr_t);       // a: row id; returns when the window is closed
Q8_BUS_MESSAGE(PM_PRINT_REGISTER_KIND, const char *, intptr_t);
Q8_BUS_MESSAGE(PM_PRINT_DOCUMENT, PRINT_JOB *, intptr_t);         // b: 0 grid engine, 1 form printer
Q8_BUS_MESSAGE(PM_TABLE_PROGRESS, const char *, intptr_t);        // a: a line for the data manager's log, any thread
Q8_BUS_MESSAGE(PM_TABLE_FIND_BY_NAME, const char *, TABLE_DESC **);   // b out: null when unknown
Q8_BUS_MESSAGE(PM_TABLE_FIND_BY_CODE, intptr_t, TABLE_DESC **);       // a: NET_ code
Q8_BUS_MESSAGE(PM_TABLE_MAINTAIN, intptr_t, intptr_t);            // on the data manager's thread
Q8_BUS_MESSAGE(PM_TABLE_GET_LIST, intptr_t, intptr_t *);          // b out: the address of the registry's list of TABLE_DESC*, read-only
Q8_BUS_MESSAGE(PM_TABLE_EXPORT_PATIENTS, const QStringList *, intptr_t);   // a: patient ids, null does nothing
// search, statistics, reminders, messages, images, synchronisation
Q8_BUS_MESSAGE(PM_SEARCH_OPEN, intptr_t, intptr_t);              // opens the combined search window
Q8_BUS_MESSAGE(PM_SEARCH_REGISTER_PAGE, const SEARCH_PAGE *, intptr_t);   // a: copied
Q8_BUS_MESSAGE(PM_SEARCH_RUN_PAGE, QWidget *, int32_t *);         // b: page number in and out
Q8_BUS_MESSAGE(PM_SEARCH_PAGE_SHOWN, intptr_t, QWidget *);        // b: the page shown again
Q8_BUS_MESSAGE(PM_STAT_OPEN_ANNUAL, intptr_t, intptr_t);          // opens "年度统计"
Q8_BUS_MESSAGE(PM_STAT_REGISTER_KIND, const STAT_KIND *, intptr_t);
Q8_BUS_MESSAGE(PM_STAT_QUERY_ANNUAL, const STAT_QUERY *, STAT_MONTH_ROWS *);
Q8_BUS_MESSAGE(PM_REMIND_REGISTER_TAB, const char *, intptr_t);   // a: tab name
Q8_BUS_MESSAGE(PM_REMIND_FILL_TAB, CGridCtrl *, const char *);    // b: tab name
Q8_BUS_MESSAGE(PM_SMS_COMPOSE, const SMS_RECIPIENT *, const char *);   // b: text or null
Q8_BUS_MESSAGE(PM_SMS_QUEUE, const SMS_RECIPIENT *, const SMS_TEXT *);
Q8_BUS_MESSAGE(PM_SMS_REGISTER_TASK_KIND, intptr_t, const SMS_TASK_KIND *);   // b: copied
Q8_BUS_MESSAGE(PM_SMS_RUN_TASK, SMS_TASK *, intptr_t);            // on the sender thread; a: a copy the owner must not keep
Q8_BUS_MESSAGE(PM_SMS_COMPOSE_AT, const SMS_RECIPIENT *, const SMS_COMPOSE_TEXT *);
Q8_BUS_MESSAGE(PM_SMS_EDIT_TASK, SMS_TASK *, intptr_t);           // a: the service's task or null for a new one, b: the kind
Q8_BUS_MESSAGE(PM_IMAGE_GET_FILES, const char *, PICTURE_FILES *);   // a: picture id
Q8_BUS_MESSAGE(PM_IMAGE_SELECT, QString *, PICTURE_FILES *);      // a out: the chosen picture's id, "" on cancel
Q8_BUS_MESSAGE(PM_SYNC_QUERY, const char *, SYNC_QUERY *);        // a: key text, the patient id
Q8_BUS_MESSAGE(PM_SYNC_REFRESH, const SYNC_REQUEST *, const char *);   // b: a row id or null
Q8_BUS_MESSAGE(PM_SYNC_PUSH, const SYNC_REQUEST *, const char *);      // b: the text pushed
Q8_BUS_MESSAGE(PM_SYNC_PUSH_DATA, const SYNC_REQUEST *, const SYNC_PUSH_VALUE *);
// host without user interface, file store, staff accounts
Q8_BUS_MESSAGE(PM_HOST_REPORT_ERROR, const char *, intptr_t);     // a: the error's text
Q8_BUS_MESSAGE(PM_HOST_GET_SERVER_MODE, intptr_t, int32_t *);     // b out: 0 or more without user interface, untouched otherwise
Q8_BUS_MESSAGE(PM_FILE_FETCH, const char *, QString *);           // a: store key, b out: a local copy's path, "" when not fetched
Q8_BUS_MESSAGE(PM_FILE_STORE, const FILE_BLOB *, QString *);     // b out: the new file's key, "" when not stored; any thread
Q8_BUS_MESSAGE(PM_FILE_DELETE, const char *, intptr_t);           // a: store key; any thread
Q8_BUS_MESSAGE(PM_ACCOUNT_EDIT_SALARY_STANDARD, const char *, intptr_t);   // a: worker id
Q8_BUS_MESSAGE(PM_ACCOUNT_GET_MONTH_SALARY, const SALARY_QUERY *, double *);   // b out: additions of the month, preset 0
// users and the second user's authorisation
Q8_BUS_MESSAGE(PM_USER_EDIT, const char *, intptr_t);             // a: worker id, b: 1 a new account
Q8_BUS_MESSAGE(PM_USER_CHANGE_PASSWORD, intptr_t, intptr_t);
Q8_BUS_MESSAGE(PM_RIGHT_EDIT_ROLES, intptr_t, intptr_t);
Q8_BUS_MESSAGE(PM_USER_GET_ROLE_NAME, intptr_t, QString *);       // b out: the logged-in user's role
Q8_BUS_MESSAGE(PM_USER_AUTHORIZE, intptr_t, int32_t *);           // b out: 1 a second user logged in, 0 given up
Q8_BUS_MESSAGE(PM_USER_CLEAR_AUTHORIZER, intptr_t, intptr_t);
Q8_BUS_MESSAGE(PM_USER_AUTHORIZER_HAS_RIGHT, intptr_t, int32_t *);   // a: right number, b out: 1 held, preset 0
Q8_BUS_MESSAGE(PM_USER_GET_AUTHORIZER_ID, intptr_t, QString *);   // b out: the second user's staff id
// member cards (CARD_CONTEXT, CARD_DISCOUNT_QUERY and CARD_PAYMENT say who owns what)
Q8_BUS_MESSAGE(PM_CARD_FIND_FOR_PATIENT, const QString *, CARD_CONTEXT *);   // a: patient id, used when b's cardCode is empty; b in and out
Q8_BUS_MESSAGE(PM_CARD_REOPEN_RECEIPT, CARD_CONTEXT *, intptr_t);   // a: receipt set, the rest filled
Q8_BUS_MESSAGE(PM_CARD_COMMIT_PLAN_USAGE, const CARD_CONTEXT *, CARD_USAGE_STORE *);   // b: null, the card module commits alone
Q8_BUS_MESSAGE(PM_CARD_SHOW_DISCOUNTS, int32_t *, const CARD_CONTEXT *);   // a out: 1 when shown
Q8_BUS_MESSAGE(PM_CARD_LIST_PROMOTIONS, intptr_t, CARD_CONTEXT_LIST *);   // a: promotion type, b: new'd entries appended, the sender deletes them
Q8_BUS_MESSAGE(PM_CARD_RESET_PLAN_CACHE, intptr_t, intptr_t);     // a: 1 also forgets a reopened receipt's usage (the dialog closes)
Q8_BUS_MESSAGE(PM_CARD_CALC_DISCOUNT, const CARD_DISCOUNT_QUERY *, double *);   // b: preset 0, the line's amount after discount added
Q8_BUS_MESSAGE(PM_CARD_PAY, int32_t *, CARD_PAYMENT *);           // a out: 1 when done
Q8_BUS_MESSAGE(PM_CARD_ADD_POINTS, int32_t *, CARD_PAYMENT *);    // a out: 1 when done
// text messages, search pages, imaging
Q8_BUS_MESSAGE(PM_SMS_COMPOSE_CHOICE, const SMS_RECIPIENT *, const SMS_CHOICE_TEXT *);
Q8_BUS_MESSAGE(PM_SMS_FIND_TASK, intptr_t, SMS_TASK **);          // a: task kind, b out: the active task, owned by the message service; untouched when none
Q8_BUS_MESSAGE(PM_SMS_SAVE_TASK, SMS_TASK *, intptr_t);           // b: 1 a new'd task the message service keeps or frees, 0 its own task edited in place
Q8_BUS_MESSAGE(PM_SEARCH_GET_GRID, intptr_t, CGridCtrl **);       // b out: the combined search's result grid, null without a window
Q8_BUS_MESSAGE(PM_XRAY_ACQUIRE, MODULE_HANDLE, intptr_t);         // a: the module asking
Q8_BUS_MESSAGE(PM_IMAGE_ACQUIRED, MODULE_HANDLE, const char *);   // a: the module that asked, b: the new picture's id
// picture archive: imports, deletion and notes (QZNIMAGE is the image box's item)
Q8_BUS_MESSAGE(PM_IMAGE_IMPORT_FILES, intptr_t, IMAGE_IMPORT *);   // a: non-zero lets the user pick several files
Q8_BUS_MESSAGE(PM_IMAGE_IMPORT_FILE, QString *, IMAGE_IMPORT *);   // a out or null: the new picture's id, "" when none was inserted; any thread
Q8_BUS_MESSAGE(PM_IMAGE_DELETE, const QZNIMAGE *, intptr_t);       // a: an item of the caller's image box
Q8_BUS_MESSAGE(PM_IMAGE_SET_NOTE, const char *, const char *);     // a: picture id, b: the note
Q8_BUS_MESSAGE(PM_IMAGE_SHOW_FULL, const char *, CQZNImageBox *);  // a: the item's key (its local path), b: the caller's box, updated by the window
Q8_BUS_MESSAGE(PM_IMAGE_IMPORT_CLIPBOARD, QString *, IMAGE_IMPORT *);   // a out or null: the new id; b or null: the current patient, today as note; any thread
Q8_BUS_MESSAGE(PM_IMAGE_IMPORT_BITMAP, const QImage *, IMAGE_IMPORT *);  // b or null as for the clipboard
Q8_BUS_MESSAGE(PM_XRAY_GET_DEVICE_TYPE, intptr_t, int32_t *);    // b out or null: the configured device kind
Q8_BUS_MESSAGE(PM_XRAY_IMPORT_DEVICE_IMAGES, const char *, const char *);   // a: patient id, b: record number; the vendor's new images imported
Q8_BUS_MESSAGE(PM_XRAY_OPEN_DEVICE_PATIENT, const char *, intptr_t);   // a: a vendor image's file name (the picture's param1)
