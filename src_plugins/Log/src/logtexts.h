// The module's own texts, each written once.
#pragma once

namespace LogText {

constexpr char kLoaded[] = "LOG.DLL Initializing!\n";
constexpr char kUnloaded[] = "LOG.DLL Terminating!\n";
constexpr char kTableName[] = "operlog";
// One text serves three places, so changing it renames the table's caption, the rights group and
// the button together.
constexpr char kCaption[] = "操作日志";   // table, rights group and menu button
constexpr char kButtonTooltip[] = "查看操作日志";
constexpr char kRightView[] = "查看操作日志";
constexpr char kRightClear[] = "清空操作日志";

// The log windows.
constexpr char kQueryCaption[] = "操作记录查询";
// Equal today to the button's tooltip and the name of the view right, yet a constant of its own,
// so the window title can change alone.
constexpr char kHistoryCaption[] = "查看操作日志";
constexpr char kEntryCaption[] = "日志查看";
constexpr char kQuit[] = "退出";
constexpr char kTo[] = "到";
constexpr char kClient[] = "操作人";
constexpr char kOper[] = "动作";
constexpr char kObj[] = "目标";
constexpr char kNote[] = "记录";
constexpr char kToken[] = "标识";
constexpr char kQuery[] = "查询";
constexpr char kExport[] = "导出Excel";
constexpr char kClear[] = "清空日志";
constexpr char kNotice[] = "提示";
// Told when the start day lies after the end day; the same day in both fields is a valid range.
constexpr char kBadRange[] = "开始日期应小于结束日期！";
constexpr char kTokenNotNumber[] = "标识应为数字！";
constexpr char kAskClear[] = "“清空日志”操作将清空所有的操作日志，确定要进行该操作吗?";

} // namespace LogText
