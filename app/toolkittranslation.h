#ifndef ZELVANE_APP_TOOLKITTRANSLATION_H
#define ZELVANE_APP_TOOLKITTRANSLATION_H

#include <QLocale>
#include <QString>

class QTranslator;

// Qt's own texts (the standard buttons, the folder chooser, the context menus
// of the text fields) in the Chinese the window speaks, from the translations
// Qt installs (Debian's qt6-translations-l10n).
namespace ToolkitTranslation {

// The translation for a user's locale: traditional characters for Chinese
// written so (zh_TW, zh_HK, zh_MO), simplified ones for any other locale,
// since every other text of the window is in simplified Chinese.
QString fileFor(const QLocale &locale);
// Loads and installs it for the application, which owns it; null when the
// translation is not installed, and Qt then speaks English.
QTranslator *install(const QLocale &locale = QLocale::system());

} // namespace ToolkitTranslation

#endif
