// The module's own texts, each written once.
#pragma once

namespace LogText {

constexpr char kLoaded[] = "LOG.DLL Initializing!\n";
constexpr char kUnloaded[] = "LOG.DLL Terminating!\n";
constexpr char kTableName[] = "operlog";
constexpr char kCaption[] = "操作日志";   // table, rights group and menu button
constexpr char kButtonTooltip[] = "查看操作日志";
constexpr char kRightView[] = "查看操作日志";
constexpr char kRightClear[] = "清空操作日志";

} // namespace LogText
