// Texts of the system that several modules show, written once. UTF-8; each
// module wraps them as it shows them (QString::fromUtf8, a message box).
#pragma once

namespace SystemText {

// A statement failed: the database server or the network is at fault.
constexpr char kOperationFailed[] = "此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！";
// A save found its row changed or deleted at another workstation since it
// was loaded (where a window has no text of its own for it).
constexpr char kChangedElsewhere[] = "该记录已被其他工作站修改或删除，请刷新后重试！";
// A patient looked for by number or name is not there.
constexpr char kPatientNotFound[] = "没有找到患者！请重新输入!";

// A typed amount the shared parser refused (a unit, a separator, a sign the
// field does not take, too many decimals).
constexpr char kWrongAmount[] = "请输入正确的金额！";
// The server refused a value that does not fit its column; the field's
// caption follows.
constexpr char kTooLong[] = "内容过长：";
// A save that waits for the database: shown after a second.
constexpr char kSaving[] = "正在保存…";
// A read that waits for the database, shown the same way.
constexpr char kReading[] = "正在读取…";
// Added to either once the wait has lasted a few seconds.
constexpr char kWaitingForServer[] = "（正在等待数据库服务器应答）";
// A save that timed out or lost its connection.
constexpr char kDatabaseBusy[] = "数据库繁忙或无法连接，没有保存任何内容，请稍后重试！";

} // namespace SystemText
