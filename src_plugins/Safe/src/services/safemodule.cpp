// The users module: start-up, login, close and the user questions.
#include "safemodule.h"

#include "authorityrecord.h"
#include "dlglogout.h"
#include "initialaccount.h"
#include "recordsetlease.h"
#include "rolerecord.h"
#include "subjecttorecord.h"
#include "trace.h"
#include "userrecord.h"

namespace {

// Carries the users module through a session. The init message reads the options and registers
// rights and tables, the start message prepares accounts and runs the login, and the close query
// can log off and log in again without leaving the program. The login, schema and administration
// parts work on the registry and rights list held here, so what is added later reaches them too.
// Questions from other modules are answered from the current user or from a second, authorising
// user who is kept apart.
const char kSettingsGroup[] = "设置";
constexpr int kSettingsGroupId = 14;

// The rights this module guards, in the order they appear in the rights tree.
const struct {
    int id;
    const char *name;
} kOwnRights[] = {
    {11, "修改密码"},
    {660, "角色权限"},
    {10, "设置员工密码和角色"},
    {1, "只显示有权限的按钮"},
};

constexpr int32_t kBasicExported = 0x12;
constexpr int32_t kBasicDetail = 0x92;
constexpr int32_t kNotSpecialUser = 4;

} // namespace

// The schema keeps a reference to m_registry, which is still empty here, and so sees the rights
// that are announced later.
CSafeModule::CSafeModule(PFN_BUS_SEND busSend)
    : m_busSend(busSend), m_login(busSend, m_options, m_rights), m_schema(busSend, m_registry),
      m_admin(busSend, m_registry, m_rights, m_login)
{
    Trace("SAFE.DLL Initializing!\n");
}

CSafeModule::~CSafeModule()
{
    Trace("SAFE.DLL Terminating!\n");
}

void CSafeModule::OnHostInit(uint8_t *proceed)
{
    // If the options cannot be read, the start is refused and neither rights nor tables are
    // registered.
    if (!m_options.Read()) {
        if (proceed)
            *proceed = 0;
        return;
    }
    RegisterOwnRights();
    RegisterTables();
}

void CSafeModule::OnHostExit()
{
    if (m_options.WasRead())
        m_options.SaveLastUsername();
}

void CSafeModule::OnHostStart(int32_t *proceed)
{
    // A 0 already in the flag means the start has been refused, so no login is shown and the 0
    // stands.
    if (proceed && *proceed == 0)
        return;
    // Both calls come before the login, so that what they change in the database is already there
    // when the login reads it.
    CInitialAccount::EnsureOne(m_busSend, m_registry);
    CInitialAccount::GrantNewRights(m_busSend, m_registry);
    const bool loggedIn = m_login.RunLogin(false);
    if (proceed)
        *proceed = loggedIn ? 1 : 0;
}

void CSafeModule::OnHostCloseQuery(uint8_t *close)
{
    CDlgLogout dialog(m_busSend);
    dialog.exec();
    const LOGOUT_CHOICE choice = dialog.Choice();
    // A cancel keeps the window and returns before the logout message, so the user stays logged in
    // and no other module hears of it.
    if (choice == LOGOUT_CANCEL) {
        if (close)
            *close = 0;
        return;
    }
    CUserRecord &user = m_login.CurrentUser();
    // A copy of the id as bytes, which keeps the pointer sent with the message valid for the whole
    // send.
    const QByteArray leaving = user.GetUserID().toUtf8();
    if (!leaving.isEmpty())
        BusSend<PM_USER_LOGOUT>(m_busSend, leaving.constData(), 0);
    // For any choice but a log-off the flag is left as the sender preset it, which is 1, so the
    // window closes.
    if (choice != LOGOUT_LOGOFF)
        return;
    // The ids are emptied before the new login, so if it is cancelled OnUserGetId does not go on
    // naming the user who left.
    user.SetId(QString());
    user.SetUserID(QString());
    const bool loggedIn = m_login.RunLogin(false);
    // A successful login keeps the window for the new user (0); giving up the login closes it (1).
    if (close)
        *close = loggedIn ? 0 : 1;
}

void CSafeModule::RegisterOwnRights()
{
    for (const auto &right : kOwnRights)
        m_registry.Add(RIGHT_ITEM{right.id, right.name, kSettingsGroupId, kSettingsGroup});
}

// The registry owns the descriptors and their prototypes from here on.
void CSafeModule::RegisterTables()
{
    // The setting changes only the flags of the account table: for one particular value they are
    // 0x12, for any other 0x12 | 4 = 0x16.
    QString specialUser;
    BusSend<PM_SETTING_GET>(m_busSend, "SPECIAL_USER", &specialUser);
    const struct {
        CTableRecord *record;
        int32_t version;
        const char *caption;
        int32_t flags;
    } tables[] = {
        {new CRoleRecord, 1, "角色名称", kBasicExported},
        {new CUserRecord, 3, "用户密码",
         kBasicExported | (specialUser != QLatin1String("Brisko") ? kNotSpecialUser : 0)},
        {new CAuthorityRecord, 3, "角色权限", kBasicDetail},
        {new CSubjectToRecord, 2, "用户角色隶属关系", kBasicDetail},
    };
    for (const auto &table : tables) {
        // Allocated on the heap because the registry keeps it; a local descriptor would be gone at
        // the end of this pass of the loop.
        auto *desc = new TABLE_DESC;
        desc->record = table.record;
        desc->version = table.version;
        desc->caption = table.caption;
        desc->flags = table.flags;
        BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
    }
}

void CSafeModule::OnRightRegister(const RIGHT_ITEM *item)
{
    if (item)
        m_registry.Add(*item);
}

void CSafeModule::OnRightCheck(int right, int32_t *held)
{
    // Answered from the rights list in memory, without a query, so a change in the database shows
    // only after the list is loaded again.
    if (held)
        *held = m_rights.Holds(right) ? 1 : 0;
}

void CSafeModule::OnUserGetId(QString *userId)
{
    if (userId)
        *userId = m_login.CurrentUser().GetUserID();
}

void CSafeModule::OnUserGetRoleName(QString *roleName)
{
    if (roleName)
        *roleName = m_login.CurrentUser().m_roleName;
}

void CSafeModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version)
        return;
    *version = m_schema.Upgrade(QString::fromUtf8(table), *version);
}

bool CSafeModule::LoadRoleRights(const QString &roleId)
{
    CRecordsetLease recordset(m_busSend);
    return recordset && m_rights.LoadForRole(recordset.Get(), roleId);
}

// A cancelled attempt leaves the earlier authoriser whole: an account taken
// from this attempt beside the earlier role would answer for rights of a
// role that user never chose.
void CSafeModule::OnAuthorize(int32_t *granted)
{
    if (!granted)
        return;
    CUserRecord &authoriser = m_login.Authoriser();
    // A copy of the map, not the pointer, because RunLogin(true) may write into this same record.
    // The role id and name are members outside the column map and have to be saved separately.
    const QMap<QString, QString> columns = *authoriser.GetValueMap();
    const QString roleId = authoriser.m_roleId;
    const QString roleName = authoriser.m_roleName;
    const bool ok = m_login.RunLogin(true);
    if (!ok) {
        *authoriser.GetValueMap() = columns;
        authoriser.m_roleId = roleId;
        authoriser.m_roleName = roleName;
    }
    *granted = ok ? 1 : 0;
}

void CSafeModule::OnClearAuthorizer()
{
    CUserRecord &authoriser = m_login.Authoriser();
    // An empty id is the mark for "no authoriser" that the two questions below test. The role and
    // the other columns can therefore stay as they are.
    authoriser.SetId(QString());
    authoriser.SetUserID(QString());
}

void CSafeModule::OnAuthorizerHasRight(int right, int32_t *held)
{
    if (!held)
        return;
    // The id is tested first because m_roleId survives OnClearAuthorizer; without the test the
    // role of a cleared authoriser would still answer. The right itself is looked up in the
    // database on each call.
    CUserRecord &authoriser = m_login.Authoriser();
    *held = !authoriser.GetId().isEmpty() && authoriser.HasRightInDb(m_busSend, right) ? 1 : 0;
}

void CSafeModule::OnGetAuthorizerId(QString *userId)
{
    if (!userId)
        return;
    // The account id decides here too, so both questions agree on whether there is an authoriser;
    // the value handed out is the staff member's id.
    CUserRecord &authoriser = m_login.Authoriser();
    *userId = authoriser.GetId().isEmpty() ? QString() : authoriser.GetUserID();
}
