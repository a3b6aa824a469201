#include "cli/TerminalColumns.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include <langinfo.h>
#include <locale.h>

namespace quorvane::cli {

namespace {

// The environment's character type, taken for this measure alone: the rest
// of the program keeps the "C" locale, so that nothing else changes how it
// reads bytes. Empty where neither it nor C.UTF-8 reads UTF-8.
class Utf8CharacterType {
public:
    Utf8CharacterType()
    {
        locale_ = ::newlocale(LC_CTYPE_MASK, "", nullptr);
        if (locale_ != nullptr && std::strcmp(::nl_langinfo_l(CODESET, locale_), "UTF-8") != 0) {
            ::freelocale(locale_);
            locale_ = nullptr;
        }
        if (locale_ == nullptr) locale_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        if (locale_ != nullptr) previous_ = ::uselocale(locale_);
    }
    ~Utf8CharacterType()
    {
        if (locale_ == nullptr) return;
        ::uselocale(previous_);
        ::freelocale(locale_);
    }
    Utf8CharacterType(const Utf8CharacterType&) = delete;
    Utf8CharacterType& operator=(const Utf8CharacterType&) = delete;

    bool Usable() const { return locale_ != nullptr; }

private:
    locale_t locale_ = nullptr;
    locale_t previous_ = nullptr;
};

// Calls visit(start, length, columns) for each character of `text` (UTF-8)
// in turn, with the columns a terminal gives it: wcwidth's, one for a
// character it cannot measure (a control, a tab) and for a byte that is no
// UTF-8 (or one cut short by the end of `text`).
template <class Visit>
void ForEachCharacter(std::string_view text, Visit visit)
{
    const Utf8CharacterType characterType;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < text.size();) {
        wchar_t character = 0;
        const std::size_t length = characterType.Usable()
                                       ? std::mbrtowc(&character, text.data() + i, text.size() - i, &state)
                                       : static_cast<std::size_t>(-1);
        if (length == 0 || length > text.size() - i) {
            state = std::mbstate_t{};
            visit(i, std::size_t{1}, std::size_t{1});
            ++i;
            continue;
        }
        const int width = ::wcwidth(character);
        visit(i, length, width < 0 ? std::size_t{1} : static_cast<std::size_t>(width));
        i += length;
    }
}

} // namespace

std::string CaretIndent(std::string_view text, std::size_t position)
{
    const std::string_view before = text.substr(0, std::min(position, text.size()));
    std::string indent;
    ForEachCharacter(before, [&](std::size_t start, std::size_t, std::size_t columns) {
        if (before[start] == '\t') {
            indent += '\t';
        } else {
            indent.append(columns, ' ');
        }
    });
    return indent;
}

std::vector<unsigned char> CharacterColumns(std::string_view text)
{
    std::vector<unsigned char> columns(text.size(), 0);
    ForEachCharacter(text, [&](std::size_t start, std::size_t, std::size_t width) {
        columns[start] = static_cast<unsigned char>(width);
    });
    return columns;
}

} // namespace quorvane::cli
