// The print service's messages to the user, each written once.
#pragma once

namespace PrintText {
constexpr char kNoStyleFile[] = "不能打开xml样式文件%1";
constexpr char kNoDataFile[] = "不能打开xml数据文件%1";
constexpr char kNoNewDataFile[] = "不能创建XML数据文件";
constexpr char kPrinterFailed[] = "打印机不能开始打印：%1";
} // namespace PrintText
