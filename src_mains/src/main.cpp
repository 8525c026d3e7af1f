// Q8: the host program of the clinic workstation.
#include "hostapp.h"
#include "qttranslation.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QtTranslation::InstallChinese(app);
    CHostApp host;
    if (!host.InitInstance())
        return host.ExitInstance();
    app.exec();
    return host.ExitInstance();
}
