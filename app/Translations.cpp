/*
 * Loads two translators for the default locale and installs each one only when its load succeeds,
 * so either may be absent.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallTranslations(QCoreApplication& application)
{
    const QLocale locale;
    // Owned by the application, so they live as long as it does.
    auto* qt = new QTranslator(&application);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    // Qt asks the translator installed last first, so the program's texts win over Qt's.
    auto* own = new QTranslator(&application);
    if (own->load(locale, QStringLiteral("quorvel"), QStringLiteral("_"), QStringLiteral(":/translations")))
        QCoreApplication::installTranslator(own);
}
