// The user-visible texts of the database module, each written once.
#pragma once

namespace DbText {
// Holds the texts as UTF-8 char arrays; the dialogs and the settings page turn them into QString
// with fromUtf8, since reading the Chinese ones as Latin-1 would garble them. Being inline
// constexpr, each is one object however many sources include the header.
inline constexpr char kServerAddress[] = "服务器IP地址";
inline constexpr char kServerPort[] = "服务器端口";
inline constexpr char kDatabaseName[] = "数据库名称";
inline constexpr char kUserName[] = "用户名称";
inline constexpr char kPassword[] = "用户密码";
inline constexpr char kOk[] = "确定";
inline constexpr char kCancel[] = "取消";
inline constexpr char kConnectDialogCaption[] = "数据库服务器";
inline constexpr char kChooserCaption[] = "选择登录门店";
inline constexpr char kChooserPrompt[] = "请选择本次登录的门店：";
inline constexpr char kChooserOk[] = "确 定";
inline constexpr char kChooserCancel[] = "取 消";
inline constexpr char kChooseBranch[] = "请选择门店！";
inline constexpr char kPageCaption[] = "连接设置";
inline constexpr char kDbServerGroup[] = "数据库服务器";
inline constexpr char kAutoStart[] = "程序启动时，尝试启动本地数据库";
inline constexpr char kKeepAlive[] = "启用数据库心跳检测";
inline constexpr char kFileServerGroup[] = "文件服务器";
inline constexpr char kSameAddress[] = "与数据库服务器IP地址相同";
inline constexpr char kFileServerNote[] = "文件服务器主要存储影像、文档等文件形式的资料";
// Digits only, so the settings page can read it with fromLatin1; it is shown in a read-only field.
inline constexpr char kFileServerPort[] = "8000";
inline constexpr char kServiceMissing[] = "Q8数据库服务未安装，请安装Q8数据库!";
inline constexpr char kServiceFailed[] = "本机Q8数据库无法启动，请检查MYSQL服务是否正常，或者连接其他数据服务器";
// An opening only: CDataBaseDlg::SetFailure appends the client's text after the colon.
inline constexpr char kNotAnswering[] = "数据库服务器没有应答，无法连接：";
inline constexpr char kUnreachableCaption[] = "数据库连接";
inline constexpr char kUnreachable[] = "无法连接数据库服务器（服务器没有应答或网络已断开），刚才的操作没有完成，也没有保存任何内容。请检查网络及数据库服务后重试。";
} // namespace DbText
