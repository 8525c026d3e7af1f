// Texts of the table registry that users and developers see, each written once.
#pragma once

namespace VarrickText {
constexpr char kUpgradeResult[] = "%s(%s)表的升级操作结果:从%d到%d";
constexpr char kUpgradeTracePrefix[] = "_DB_: ";
constexpr char kQueryFailed[] = "查询失败！";
constexpr char kUpToDate[] = "数据库是最新版本，不需要升级。";
constexpr char kRightName[] = "数据管理器";
constexpr char kRightGroupName[] = "管理功能";
} // namespace VarrickText
