// Glenwick: the camera capture program. No command line, no settings: the
// window runs until the user closes it.
#include "glenwickdlg.h"
#include "sanelibrary.h"
#include "sanesource.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CGlenwickDlg dialog(std::make_unique<CSaneSource>(std::make_unique<CSaneLibrary>()),
                        QCoreApplication::applicationDirPath());
    dialog.exec();
    return 0;
}
