#pragma once

// Qt's own texts in the program's language: the standard buttons, the file, printer, print and
// page set-up dialogs speak Russian, as the program's own windows do. The translation is Qt's
// "qtbase_ru" from Qt's translations folder (Debian's qt6-translations-l10n). Where it is not
// installed Qt's texts stay English and nothing else changes.

#include <QString>

class QTranslator;

namespace zemor::runtime::ui {

// Loads Qt's Russian translation from `folder` (Qt's translations folder when empty) and
// installs it on the application, which owns it; nullptr when there is none to load.
QTranslator *installQtTranslation(const QString &folder = {});

} // namespace zemor::runtime::ui
