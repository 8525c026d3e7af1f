// Qt's own texts (the buttons of standard dialogs, page setup, file dialogs,
// wizards) in Chinese, as every text of the program is.
#pragma once

class QCoreApplication;
class QTranslator;

namespace QtTranslation {

// Loads qtbase_zh_CN from Qt's translations folder into the application
// (which owns the translator); null when the file is not there (the texts
// stay English).
QTranslator *InstallChinese(QCoreApplication &application);

} // namespace QtTranslation
