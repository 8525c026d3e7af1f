// The host's own user-visible texts, written once.
#pragma once

inline constexpr const char kProductTitle[] = "Morvex口腔管理系统Q8";
inline constexpr const char kAppTitle[] = "Q8";
inline constexpr const char kNetworkingMissing[] = "通讯插件加载失败，系统无法运行！";
inline constexpr const char kModulesNotLoaded[] = "以下模块未能加载，其功能本次不可用（请重新安装或联系技术支持）：";
inline constexpr const char kModuleNoEntry[] = "不是本系统的模块";
inline constexpr const char kWorkAreaRightName[] = "显示工作区";

// The host's groups of the menu bar, in their numbering order.
inline constexpr const char *kHostGroups[] = {"设置", "常用功能", "门诊管理", "财务中心", "追踪/回访", "经营分析"};
inline constexpr const char kHelpButton[] = "帮助";
inline constexpr const char kWorkAreaButton[] = "工作区";
inline constexpr const char kWorkAreaTooltip[] = "工作区,即患者列表等";
