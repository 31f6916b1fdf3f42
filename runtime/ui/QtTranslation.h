#pragma once

// Qt's own texts in the program's language: the standard buttons, the file, printer, print and
// page set-up dialogs speak Russian, as the program's own windows do, and write their dates and
// numbers the Russian way. The translation is Qt's "qtbase_ru" from Qt's translations folder
// (Debian's qt6-translations-l10n), with the few texts it lacks; where it is not installed Qt's
// texts stay English.

#include <QString>

class QTranslator;
class QWidget;

namespace zemor::runtime::ui {

// Makes Russian the locale of Qt's widgets, loads Qt's Russian translation from `folder` (Qt's
// translations folder when empty) and installs it on the application, which owns it; nullptr
// when there is none to load.
QTranslator *installQtTranslation(const QString &folder = {});

// Qt's directory dialog, its file details written in the program's locale (Qt's file model would
// write them in the desktop's); the chosen directory, empty when none was chosen.
QString chooseDirectory(QWidget *parent, const QString &caption);

} // namespace zemor::runtime::ui
