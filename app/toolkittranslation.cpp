/*
 * Chooses one of two Qt catalogues by the locale's language and script, and gives the loaded
 * translator to the application.
 */
#include "app/toolkittranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ToolkitTranslation {

QString fileFor(const QLocale &locale)
{
    const bool traditional = locale.language() == QLocale::Chinese &&
                             locale.script() == QLocale::TraditionalChineseScript;
    return traditional ? QStringLiteral("qtbase_zh_TW") : QStringLiteral("qtbase_zh_CN");
}

QTranslator *install(const QLocale &locale)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(fileFor(locale), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Reached when loading or installing fails; without the delete, the application would keep
        // the useless child until it exits.
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace ToolkitTranslation
