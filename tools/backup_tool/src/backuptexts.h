// The backup tool's own texts, each written once.
#pragma once

namespace BackupTexts {

// The texts are UTF-8 and go through QString::fromUtf8. Callers fill %1, %2 and %3 by number, so a
// translation may move them but must not renumber them.
inline constexpr char kReady[] = "就绪";
inline constexpr char kBackupDone[] = "数据库文件备份成功!";
inline constexpr char kBackupFailed[] = "数据库文件备份不成功!";
inline constexpr char kCannotOpenRestore[] = "不能打开要还原的文件, 还原不成功!";
inline constexpr char kRestoreDone[] = "数据库文件还原已经完成!";
inline constexpr char kRestoreFailed[] = "数据库文件还原不成功!";
// %1 is twice the size of the expanded dump, rounded up to whole megabytes and at least 1: a dump
// of 3000000 bytes gives 6.
inline constexpr char kRestoreDiskFull[] =
    "数据库服务器的磁盘已满，数据库没有改变。还原约需%1 MB可用空间，请在数据库服务器上腾出空间后再还原。";
// %1 is the repeated value and %2 the key, both cut from the server's error 1062.
inline constexpr char kRestoreDuplicateKey[] =
    "备份文件中有两行的关键字相同（%1，键%2），数据库没有改变。请改用其他备份文件，或联系技术支持修复此备份。";
// Added as a further line to the restore's result, whether that succeeded or not.
inline constexpr char kEarlierRowsKept[] =
    "上次还原留下的数据（还原后的数据表及其中新写入的数据）已移到数据库%1中保存，请取出需要的数据后再删除该数据库。";
inline constexpr char kEarlierRowsNotMoved[] =
    "数据库%1中保存着上次还原留下的数据，未能将其移开，还原没有进行: %2";
inline constexpr char kEarlierRunNotCleared[] = "未能清理上次中断的还原留下的账户和数据库，还原没有进行: %1";
inline constexpr char kBackupDumping[] = "[备份] 正在压缩源文件%1";
inline constexpr char kBackupStoring[] = "[备份]正在将压缩后的文件%1存入目标文件%2";
inline constexpr char kBackupDamaged[] = "备份文件已损坏";
// Shown when the screen refuses a statement, which is before anything is loaded.
inline constexpr char kDumpRefused[] = "备份文件含有不属于本数据库的语句，未予还原，数据库没有改变。";
// Compares the manifest with the dump's text before loading; a table absent from the dump counts
// as 0 rows.
inline constexpr char kDumpCountMismatch[] = "表%1的行数不符: 清单中%2行, 备份文件中%3行";
inline constexpr char kNoLoadAccount[] = "不能建立还原专用的数据库账户: %1";
inline constexpr char kRestoreScreening[] = "[还原]正在检查文件%1";
inline constexpr char kRestoreLoading[] = "[还原]正在还原文件%1";
inline constexpr char kRestoreChecking[] = "[还原]正在校验数据库%1";
inline constexpr char kRestoreSwitching[] = "[还原]正在切换数据库%1";
// The same comparison against the loaded tables, counted by the server.
inline constexpr char kRowCountMismatch[] = "表%1的行数不符: 备份中%2行, 还原后%3行";
// %1 is the scratch database instead of a table when the CHECK TABLE statement itself failed.
inline constexpr char kTableCheckFailed[] = "表%1检查不通过: %2";
inline constexpr char kTableListFailed[] = "不能列出数据库%1的表: %2";
inline constexpr char kTablesDiffer[] = "数据库%1的表与备份不符: 缺少[%2], 多出[%3]";
inline constexpr char kNothingToSwitch[] = "没有要切换的表";
// %1 is the dated database that took the restored tables back.
inline constexpr char kRestoreRolledBack[] =
    "还原后的数据库与备份不符，已恢复还原前的数据。还原后的数据表及切换后写入的数据保存在数据库%1中，以后的还原不会删除它。";
inline constexpr char kDesksBusy[] = "其他工作站正在使用数据库，未能暂停其写入，还原没有进行: %1";
// %1 is the database that the previous tables were being moved to.
inline constexpr char kRestoreNotRolledBack[] =
    "还原后的数据库与备份不符，且未能恢复还原前的数据！还原前的数据表保存在数据库%1中，请立即联系技术支持。";
inline constexpr char kOtherConnections[] =
    "还有%1个其他连接正在使用数据库%2，还原将替换其中的全部数据。继续还原吗？";
inline constexpr char kRestoreCancelled[] = "还原已取消，数据库没有改变。";
inline constexpr char kCannotRename[] = "不能重命名%1";
inline constexpr char kCannotCreate[] = "不能创建%1";
inline constexpr char kCannotWrite[] = "不能写入%1";
// The data cannot be expanded, whereas the next text is for data that expands but stops before its
// end.
inline constexpr char kDumpDamaged[] = "备份文件中的数据%1已损坏";
inline constexpr char kDumpEndsEarly[] = "备份文件中的数据%1不完整";
inline constexpr char kNoAnswer[] = "数据库在%1秒内没有应答";
inline constexpr char kSessionEnded[] = "数据库连接已中断";
inline constexpr char kNoOptionFile[] = "不能写入数据库连接参数文件";
inline constexpr char kImageBackupDone[] = "图像备份成功!";
inline constexpr char kImageBackupFailed[] = "图像备份不成功!";
inline constexpr char kImageRestoreDone[] = "图像还原已经完成!";
inline constexpr char kImageRestoreFailed[] = "图像还原不成功!";
inline constexpr char kImageArchiving[] = "[备份] 正在打包图像目录%1";
inline constexpr char kImageTesting[] = "[还原]正在检查图像文件%1";
inline constexpr char kImageExtracting[] = "[还原]正在解开图像文件%1";

} // namespace BackupTexts
