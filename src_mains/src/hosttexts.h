// The host's own user-visible texts, written once.
#pragma once

inline constexpr const char kProductTitle[] = "Morvex口腔管理系统Q8";
inline constexpr const char kAppTitle[] = "Q8";
inline constexpr const char kNetworkingMissing[] = "通讯插件加载失败，系统无法运行！";
inline constexpr const char kWorkAreaRightName[] = "显示工作区";
