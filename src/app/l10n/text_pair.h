#pragma once
// One user-visible text in English and Hungarian, side by side where it is
// used. Declare texts at namespace scope (usually in a feature's *_texts.h):
//
//   namespace SetupTexts {
//   inline const TextPair signIn{"Sign in", "Bejelentkezés"};
//   inline const TextPair welcome = TextPair::englishOnly("Welcome!");
//   }
//
// and read them through the active localisations: `l10n.text(SetupTexts::signIn)`.
// Every pair enrols itself, so one check can walk them all and catch a
// missing or forgotten Hungarian text.

#include <QList>
#include <QString>

#include <source_location>

class TextPair {
public:
    TextPair(const char* en, const char* hu,
             std::source_location where = std::source_location::current());
    // A text shown in English in both languages, on purpose.
    static TextPair englishOnly(const char* en,
                                std::source_location where = std::source_location::current());

    TextPair(const TextPair&) = delete;
    TextPair& operator=(const TextPair&) = delete;
    TextPair(TextPair&& other) noexcept;
    ~TextPair();

    QString en() const { return QString::fromUtf8(m_en); }
    QString hu() const { return QString::fromUtf8(m_hu); }
    bool isEnglishOnly() const { return m_englishOnly; }
    // Where the pair is declared, for the check's messages.
    QString where() const;

    // Every pair of the program.
    static QList<const TextPair*> all();

private:
    TextPair(const char* en, const char* hu, bool englishOnly, std::source_location where);

    const char* m_en;
    const char* m_hu;
    bool m_englishOnly = false;
    const char* m_file;
    unsigned m_line;
};
