#pragma once

class QCoreApplication;

/// Installs the translations for the user's language, as QLocale() names it:
/// Qt's own (its dialogs' and buttons' texts, from Qt's translations folder)
/// and the program's (from its resources). A language without a translation
/// keeps the source texts, the English ones.
void InstallTranslations(QCoreApplication& application);
