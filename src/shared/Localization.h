// Looking up the interface texts: the Japanese table shipped in Resources, English defaults in code.
#pragma once

#include <QString>
#include <QStringList>

namespace Localization {

// The text held for key in the language's table, else the English default. lang "ja" or "en"
// (any letter case) names that language; anything else, the empty text included, means the
// interface language. Only Japanese has a table; the English defaults live in the code.
QString lookup(const QString& key, const QString& english, const QString& lang = QString());

// "ja" or "en": the language the interface is shown in.
QString interfaceLanguage();
// Forces the interface language ("ja" or "en"); the empty text goes back to the system's choice.
void setInterfaceLanguage(const QString& lang);
// The first of Japanese and English among the user's preferred languages ("en" when neither is).
QString languageFromUiLanguages(const QStringList& uiLanguages);

// True when LocalizedMenu::kLang() is "ja" in any letter case: the one test by which messages
// composed in code choose their Japanese wording.
bool isJapanese();

// Qt's own texts (the file dialogs' columns and places, the standard buttons, sizes) in the
// interface language: the Japanese interface installs Qt's Japanese translations (Debian's
// qt6-translations-l10n), the English one removes them. True while they are installed. Needs the
// application object; widgets made afterwards take the texts.
bool applyPlatformTranslations();

// Forgets the loaded Japanese table, so that the next lookup reads the file again.
void resetForTesting();

} // namespace Localization

// Building blocks of the modules of localized constants. A module keeps its constants in one table
// file named after the module ("Localized.def"), one TOVAREL_TEXT(name, "English") per line; its
// header includes the table with TOVAREL_TEXT defined as TOVAREL_DECLARE_TEXT, its source file with
// TOVAREL_DEFINE_TEXT bound to the module's name. The key of a constant is "<module>.<name>".
#define TOVAREL_DECLARE_TEXT(name, english) QString name(const QString& lang = QString());
#define TOVAREL_DEFINE_TEXT(module, name, english)                                                           \
    QString name(const QString& lang) {                                                                      \
        return Localization::lookup(QStringLiteral(module "." #name), QStringLiteral(english), lang);        \
    }
