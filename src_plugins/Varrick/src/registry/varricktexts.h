// Texts of the table registry and the data manager that users and
// developers see, each written once.
#pragma once

namespace VarrickText {
// The wizard pages decode these constants with QString::fromUtf8, so their bytes must stay UTF-8.
// This one is a printf form that takes two strings and then two integers: "A", "B", 3 and 5 give
// "A(B)表的升级操作结果:从3到5". A translation must keep the number, type and order of the markers.
constexpr char kUpgradeResult[] = "%s(%s)表的升级操作结果:从%d到%d";
// Takes the same four arguments in the same order as kUpgradeResult: two strings, then the version
// left and the version reached.
constexpr char kUpgradeStep[] = "正在升级数据表%s(%s)：从%d到%d，请稍候……";
constexpr char kCreatingTable[] = "正在创建数据表%s(%s)，请稍候……";
constexpr char kOtherDeskUpgrading[] = "另一台工作站正在升级数据表，请稍候……";
// Ends in a colon because the names of the tables left behind follow it.
constexpr char kTurnLost[] =
    "数据表升级期间，数据库服务器结束了本工作站的连接，升级已停止，以免与其他工作站同时升级。请重新启动程序继续升级。以下数据表本次没有升级：";
// Also the head of a list, whose entries have the form of kTableBehind.
constexpr char kTablesBehind[] =
    "以下数据表没有升级到当前版本，用到它们的功能可能出错。请在“数据管理器 → 数据升级”中再试一次，或联系技术支持：";
// The first number is the version the table has, the second the one it should have: 3 and 5 read
// "版本3，应为5".
constexpr char kTableBehind[] = "%s(%s)：版本%d，应为%d";
// Error 1419: the server keeps a binary log and the account may not make triggers.
constexpr char kTriggersNeedBinaryLogSetting[] =
    "数据库服务器记录二进制日志，不允许本账户创建触发器（错误1419），重试不能解决。请管理员在服务器配置文件的"
    "[mysqld]段中加入 log_bin_trust_function_creators = 1（或执行 SET GLOBAL log_bin_trust_function_creators = 1），"
    "然后重新登录本程序。";
constexpr char kUpgradeTracePrefix[] = "_DB_: ";
constexpr char kQueryFailed[] = "查询失败！";
constexpr char kUpToDate[] = "数据库是最新版本，不需要升级。";
constexpr char kRightName[] = "数据管理器";
constexpr char kRightGroupName[] = "管理功能";

// The data manager dialog and its menu-bar entry.
constexpr char kCaption[] = "数据管理器";
constexpr char kExport[] = "数据导出";
constexpr char kImport[] = "数据导入";
constexpr char kCleanUp[] = "数据清理";
constexpr char kUpgrade[] = "数据升级";
constexpr char kMaintain[] = "数据维护";
constexpr char kRepair[] = "数据表修复";
// The texts stand in the order of the six captions above, from kExport to kRepair. A new caption
// needs its text at the same position.
constexpr const char *kHelpTexts[] = {
    "使用“数据导出”功能，你可以将任意一部分数据导出到数据文件，实现数据的部分备份功能。",
    "使用“数据导入”功能，你可以将数据文件中的数据有选择地导入到当前数据库中。",
    "使用“数据清理”功能时要谨慎，最好在使用该功能之前做好数据的整体备份或部分备份。",
    "使用“数据升级”功能，自动将数据库结构升级到当前版本。",
    "使用“数据维护”功能，对业务数据进行修复。",
    "使用“数据表修复”功能，对数据库表可能出现的文件错误进行修复。",
};

// Result lines of the data operations.
constexpr char kResultHead[] = "%1(%2)表的";
constexpr char kResultDone[] = "操作已完成，操作结果：";
constexpr char kSuccess[] = "<<成功！>>";
constexpr char kFailure[] = "<<失败！>>";
constexpr char kWordImport[] = "导入";
constexpr char kWordExport[] = "导出";
constexpr char kWordCleanUp[] = "清理(删除)";
constexpr char kWordUpgrade[] = "升级";

// The data file and the data commands.
constexpr char kInfoElement[] = "Varrick_INFO";
constexpr char kNoRangeBegin[] = "000000";
constexpr char kNoDataEnvironment[] = "无法初始化数据环境！";
constexpr char kCannotCreateFile[] = "无法创建数据文件！";
constexpr char kCannotOpenFile[] = "无法打开数据文件！";
constexpr char kWrongFormat[] = "错误的文件格式！";
constexpr char kExportDone[] = "数据导出操作完毕！";
constexpr char kImportDone[] = "数据导入操作完毕！";
// From here on the markers are those of QString::arg (%1, %2), not of printf; the two kinds can't
// be exchanged without changing the caller.
constexpr char kImportIncomplete[] = "数据导入没有全部完成：有%1行数据没有导入，各表的原因见操作记录。";
// The leading space sets this off from the text it is appended to. %1 is the number of rows, %2
// the reason.
constexpr char kRowsRefused[] = " 有%1行没有导入：%2";
// %2 is data and may itself contain a percent sign and a digit. A single arg call with both values
// leaves such text alone, while chained calls could replace it.
constexpr char kValueUnreadable[] = "“%1”的值“%2”不是有效的数字或日期";
constexpr char kServerRefused[] = "数据库服务器拒绝保存";
constexpr char kCleanUpDone[] = "数据清理操作完毕！";
constexpr char kLogOperDelete[] = "删除";

// Repair and maintenance runs.
constexpr char kRepairDone[] = "表修复完成!";
constexpr char kMaintainStart[] = "开始数据库逻辑修复...";
constexpr char kMaintainDone[] = "数据库逻辑修复完成！";

// Wizard pages.
constexpr char kPageDBType[] = "选择数据大类";
constexpr char kPageSorts[] = "选择数据类别";
constexpr char kPageDate[] = "选择日期范围";
constexpr char kPageFilename[] = "选择文件名";
constexpr char kPageOverview[] = "导入数据文件概览";
constexpr char kPageFinish[] = "您的选择";
// Used for the radio button of CPickDBType and for the group box of CDBSortsCollection, so a
// change shows on both pages; the same goes for kBasicData.
constexpr char kBusinessData[] = "业务数据";
constexpr char kBasicData[] = "基础数据";
constexpr char kAllData[] = "全部";
constexpr char kPickAClass[] = "请至少选择一种数据分类！";
constexpr char kLimitRange[] = "限定日期范围";
constexpr char kNoLimit[] = "不限定日期范围";
constexpr char kStartDate[] = "开始日期：";
constexpr char kEndDate[] = "结束日期：";
constexpr char kPickRange[] = "请选择数据操作的时间范围";
constexpr char kChoose[] = "选 择";
// QFileDialog takes the pattern from the parentheses; only the words before them are free to
// change.
constexpr char kFileFilter[] = "数据文件(*.xml)";
constexpr char kExportFileHint[] =
    "    请指定数据导出操作时，数据文件的路径和名称。您可以点击“选择”按钮进行可视化的选取，也可以直接在文本框中键入。";
constexpr char kImportFileHint[] =
    "    请选择要导入的数据文件。您可以点击“选择”按钮进行可视化的选取，也可以直接在文本框中键入。";
constexpr char kOverviewHead[] = "您正欲导入的数据文件包括如下内容(概要)：";
constexpr char kFilePath[] = "数据文件路径：";
// CCollectionFinish appends the chosen captions, joined by commas, straight after the colon.
constexpr char kDataSorts[] = "数据类别：";
constexpr char kNothingKnown[] = "数据文件中没有任何可识别的数据类别!";
// %1 is the bare word for the operation: "导出" gives “数据导出”, so the word must not bring its own
// "数据".
constexpr char kFinishHead[] = "你即将进行“数据%1”操作，以下是操作内容：";
constexpr char kFinishFile[] = "数据文件： %1";
constexpr char kFinishNoRange[] = "日期范围： 不限定日期范围";
// Both dates arrive already formatted as yyyy-MM-dd, the first day as %1 and the last as %2.
constexpr char kFinishRange[] = "日期范围： 从%1到%2";
constexpr char kFinishPress[] = "点击“完成”按钮，将开始上述数据操作。";

// The overwrite question.
constexpr char kOverwriteCaption[] = "覆盖询问";
constexpr char kOverwriteText[] =
    "   您即将导入的数据与系统已有数据具有相同的ID，即本质上是同一条记录，只是内容可能不同，下面分别列出了他们的内容，由您决定如何操作。";
constexpr char kImportedRow[] = "导入数据";
constexpr char kExistingRow[] = "已有数据";
constexpr char kOverwrite[] = "覆 盖";
constexpr char kSkip[] = "跳 过";
constexpr char kOverwriteAll[] = "全部选覆盖";
constexpr char kSkipAll[] = "全部选跳过";
} // namespace VarrickText
