#include "sorvandtoptions.h"

SorvandtOptions SorvandtOptions::Parse(const QStringList &args)
{
    SorvandtOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg.compare(QLatin1String("-after"), Qt::CaseInsensitive) == 0 && i + 1 < args.size())
            options.afterPid = args[++i].toLongLong();
        else if (arg.compare(QLatin1String("-auto"), Qt::CaseInsensitive) == 0)
            options.autoBackup = true;
        else if (arg.compare(QLatin1String("-hide"), Qt::CaseInsensitive) == 0)
            options.hide = true;
        else if (arg.compare(QLatin1String("-3307"), Qt::CaseInsensitive) == 0)
            options.port3307 = true;
    }
    return options;
}
