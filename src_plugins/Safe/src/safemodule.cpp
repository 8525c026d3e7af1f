// The users module's rights part: its own rights, the registry and the check.
#include "safemodule.h"

#include "trace.h"

namespace {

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

} // namespace

CSafeModule::CSafeModule(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
    Trace("SAFE.DLL Initializing!\n");
}

CSafeModule::~CSafeModule()
{
    Trace("SAFE.DLL Terminating!\n");
}

void CSafeModule::OnHostInit(uint8_t *)
{
    RegisterOwnRights();
}

void CSafeModule::RegisterOwnRights()
{
    for (const auto &right : kOwnRights)
        m_registry.Add(RIGHT_ITEM{right.id, right.name, kSettingsGroupId, kSettingsGroup});
}

void CSafeModule::OnRightRegister(const RIGHT_ITEM *item)
{
    if (item)
        m_registry.Add(*item);
}

void CSafeModule::OnRightCheck(int right, int32_t *held)
{
    if (held)
        *held = m_rights.Holds(right) ? 1 : 0;
}

bool CSafeModule::LoadRoleRights(const QString &roleId)
{
    IDbRecordset *recordset = nullptr;
    if (m_busSend)
        m_busSend(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&recordset));
    if (!recordset)
        return false;
    const bool loaded = m_rights.LoadForRole(recordset, roleId);
    recordset->Release();
    return loaded;
}
