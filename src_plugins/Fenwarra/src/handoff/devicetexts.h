// The imaging bridge's messages that several hand-offs show.
#pragma once

namespace DeviceText {
inline constexpr const char *kNoChartNumber = "患者病历号不能为空！";
inline constexpr const char *kBadProgramPath = "请正确配置程序路径！";
inline constexpr const char *kNoFullBirthday = "请填写完整患者的生日！";
inline constexpr const char *kProfileNotWritten = "写接口文件失败！";
} // namespace DeviceText
