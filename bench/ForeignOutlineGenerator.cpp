#include "ForeignOutlineGenerator.h"

#include <iterator>
#include <random>
#include <vector>

namespace quorvel::bench {

namespace {

// Everyday words of notes in German (nouns capitalised, as written) and
// Russian, with some Greek and Turkish; none contains the marker word.
constexpr std::u16string_view foreignWords[] = {
    u"Übersicht", u"Besprechung", u"Straße", u"Größe", u"Äpfel", u"Öl", u"Müller", u"Grüße",
    u"Bücher", u"Prüfung", u"Lösung", u"Änderung", u"Tür", u"Schlüssel", u"Gebäude", u"Küche",
    u"Übung", u"Zusammenfassung", u"Entwurf", u"Bericht", u"Termin", u"Aufgabe", u"Rechnung", u"Kunde",
    u"Lieferant", u"Fußball", u"weiß", u"schön", u"früh", u"später", u"dringend", u"erledigt",
    u"offen", u"für", u"über", u"und", u"mit", u"nach", u"Frühstück", u"Gemüse",
    u"отчёт", u"встреча", u"задача", u"проект", u"Москва", u"дом", u"работа", u"письмо",
    u"счёт", u"клиент", u"поставщик", u"решение", u"вопрос", u"ответ", u"неделя", u"пятница",
    u"понедельник", u"утро", u"вечер", u"город", u"улица", u"книга", u"ёлка", u"ежедневник",
    u"срочно", u"готово", u"открыто", u"для", u"после", u"важный", u"новый", u"старый",
    u"Сибирь", u"Россия", u"Петербург", u"семья", u"друг", u"обед", u"ужин", u"чай",
    u"σημείωση", u"συνάντηση", u"έργο", u"λόγος", u"οδός", u"Αθήνα",
    u"İstanbul", u"ılık", u"iğne", u"görüşme", u"çalışma", u"şehir",
};

/// Upper case of the letters the word list holds: ASCII, Latin-1 and Latin
/// Extended-A as far as used, Cyrillic and Greek; others stay.
char16_t upper(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0x430 && c <= 0x44F)
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 0x50);
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return static_cast<char16_t>(c - 0x20);
    if (c == 0x3C2)
        return 0x3A3; // final sigma
    if (c == 0x3AD || c == 0x3AE || c == 0x3AF)
        return static_cast<char16_t>(c - 0x25); // έ ή ί
    if (c == 0x3CC)
        return 0x38C;
    if (c == 0x131)
        return u'I';
    if (c == 0x11F || c == 0x15F)
        return static_cast<char16_t>(c - 1); // ğ ş
    return c;
}

/// Levels of a well-formed outline: a parent at a level has 2 to 20
/// children, about one node in seven below the top is a parent.
void appendLevels(std::mt19937& random, std::size_t level, std::vector<std::uint8_t>& levels, std::size_t count)
{
    if (levels.size() == count)
        return;
    levels.push_back(static_cast<std::uint8_t>(level));
    const bool parent = level == 0 || (level < MaxLevel && random() % 7 == 0);
    if (!parent)
        return;
    for (std::uint32_t children = 2 + random() % 19; children > 0; --children)
        appendLevels(random, level + 1, levels, count);
}

} // namespace

std::u16string GenerateForeignOutlineText(std::size_t lines, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> levels;
    levels.reserve(lines);
    while (levels.size() < lines)
        appendLevels(random, 0, levels, lines); // the last subtree may be cut short: still well formed

    std::u16string text;
    text.reserve(lines * 28);
    for (std::size_t i = 0; i < lines; ++i) {
        const std::size_t level = levels[i];
        const bool leaf = i + 1 == lines || levels[i + 1] <= level;
        text.append(level, u'\t');
        const std::uint32_t roll = random() % 100;
        const std::uint32_t wordCount = roll < 15 ? 1 : roll < 50 ? 2 : roll < 80 ? 3 : 4;
        const std::uint32_t markerAt = leaf && random() % 100 == 0 ? random() % wordCount : wordCount;
        for (std::uint32_t w = 0; w < wordCount; ++w) {
            if (w > 0)
                text += u' ';
            const std::u16string_view word =
                w == markerAt ? ForeignMarkerWord : foreignWords[random() % std::size(foreignWords)];
            const std::uint32_t style = random() % 20;
            for (std::size_t k = 0; k < word.size(); ++k) {
                const bool capital = style == 0 || (k == 0 && w == 0 && style < 8);
                text += capital ? upper(word[k]) : word[k];
            }
        }
        text += u"\r\n";
    }
    return text;
}

} // namespace quorvel::bench
