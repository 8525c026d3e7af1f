// See qttranslation.h.
#include "qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtTranslation {

// The application becomes the parent and deletes the translator at its own end; callers must not
// delete it.
QTranslator *InstallChinese(QCoreApplication &application)
{
    auto *translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        // Reached when loading or installing fails; without it the unused translator would stay
        // with the application.
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace QtTranslation
