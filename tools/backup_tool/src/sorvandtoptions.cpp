/*
 * Declares the command line switches and reads the parsed values into the plain struct the rest of
 * the tool works with; a name must be spelled alike in both methods.
 */
#include "sorvandtoptions.h"

#include <QCommandLineParser>

QList<ProgramStart::Option> SorvandtOptions::Definitions()
{
    return {{QStringLiteral("auto"), QString::fromUtf8("备份数据库到自动备份目录后退出（失败时状态为1）")},
            {QStringLiteral("hide"), QString::fromUtf8("不显示窗口")},
            {QStringLiteral("3307"), QString::fromUtf8("使用第二个数据库服务器（端口3307）")},
            {QStringLiteral("after"), QString::fromUtf8("等该进程结束后再开始"), QStringLiteral("pid")}};
}

SorvandtOptions SorvandtOptions::FromParser(const QCommandLineParser &parser)
{
    SorvandtOptions options;
    options.autoBackup = parser.isSet(QStringLiteral("auto"));
    options.hide = parser.isSet(QStringLiteral("hide"));
    options.port3307 = parser.isSet(QStringLiteral("3307"));
    // A missing or non-numeric value gives 0, which RunAutoBackup takes as no process to wait for.
    options.afterPid = parser.value(QStringLiteral("after")).toLongLong();
    return options;
}
