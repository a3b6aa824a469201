#include "cli/TerminalColumns.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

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

} // namespace

std::string CaretIndent(std::string_view text, std::size_t position)
{
    const Utf8CharacterType characterType;
    const std::string_view before = text.substr(0, std::min(position, text.size()));
    std::string indent;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < before.size();) {
        if (before[i] == '\t') {
            indent += '\t';
            ++i;
            continue;
        }
        wchar_t character = 0;
        const std::size_t length =
            characterType.Usable() ? std::mbrtowc(&character, before.data() + i, before.size() - i, &state)
                                   : static_cast<std::size_t>(-1);
        if (length == 0 || length > before.size() - i) {
            // No UTF-8 here (or cut short by the position): one column a byte.
            state = std::mbstate_t{};
            indent += ' ';
            ++i;
            continue;
        }
        const int width = ::wcwidth(character);
        indent.append(width < 0 ? 1 : static_cast<std::size_t>(width), ' ');
        i += length;
    }
    return indent;
}

} // namespace quorvane::cli
