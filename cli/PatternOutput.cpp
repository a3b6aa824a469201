#include "cli/PatternOutput.h"

#include <algorithm>
#include <functional>

#include "cli/FdWriter.h"
#include "cli/TerminalColumns.h"
#include "core/DateLayout.h"
#include "core/NameTemplate.h"
#include "core/PatternReader.h"
#include "core/PatternValues.h"
#include "core/PatternWalker.h"
#include "core/UrlListBuilder.h"

namespace quorvane::cli {

namespace {

using BytePredicate = std::function<bool(char)>;

// Where a byte that `bad` picks can come into an address of the pattern:
// from its text, a list's item or a date's layout. Numbers and letters
// hold digits, letters and "-" only.
std::optional<std::size_t> PlaceOfByte(const Pattern& pattern, const BytePredicate& bad)
{
    const auto holds = [&](std::string_view text) { return std::any_of(text.begin(), text.end(), bad); };
    for (const PatternPiece& piece : pattern.pieces) {
        if (const std::string* text = piece.Text()) {
            if (holds(*text)) return piece.position;
            continue;
        }
        const Counter& counter = pattern.counters[*piece.CounterIndex()];
        if (const List* list = counter.AsList()) {
            if (std::any_of(list->items.begin(), list->items.end(), holds)) return counter.position;
        } else if (counter.IsDate() && holds(ShapeOf(LayoutOf(pattern, piece)).text)) {
            return piece.position;
        }
    }
    return std::nullopt;
}

// Where the first byte (or with `last`, the last) of a text made of
// `pieces` can be one that `bad` picks.
std::optional<std::size_t> PlaceOfEdgeByte(const std::vector<PatternPiece>& pieces, const Pattern& pattern,
                                           const BytePredicate& bad, bool last)
{
    const auto edge = [last](std::string_view text) { return last ? text.back() : text.front(); };
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const PatternPiece& piece = pieces[last ? pieces.size() - 1 - i : i];
        if (const std::string* text = piece.Text()) {
            if (bad(edge(*text))) return piece.position;
            return std::nullopt;
        }
        const Counter& counter = pattern.counters[*piece.CounterIndex()];
        const List* list = counter.AsList();
        if (list == nullptr) {
            if (!counter.IsDate()) return std::nullopt;
            // A layout begins or ends with a code's digits or with its text.
            const LayoutShape shape = ShapeOf(LayoutOf(pattern, piece));
            const std::optional<char> c = last ? shape.last : shape.first;
            if (c && bad(*c)) return piece.position;
            return std::nullopt;
        }
        bool mayBeEmpty = false;
        for (const std::string& item : list->items) {
            if (item.empty()) {
                mayBeEmpty = true;
            } else if (bad(edge(item))) {
                return piece.position;
            }
        }
        if (!mayBeEmpty) return std::nullopt;
    }
    return std::nullopt;
}

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// A line break in an address would end its line in every format.
void CheckLineBreaks(const std::string& text, const Pattern& pattern)
{
    if (const auto at = PlaceOfByte(pattern, IsLineBreak))
        throw PatternUsageError("an address cannot hold a line break: it would split its line in two", text,
                                *at);
}

// "'#1'", "'#1' and '#3'", "'#1', '#2' and '#3'".
std::string CounterNames(const std::vector<std::size_t>& counters)
{
    std::string names;
    for (std::size_t i = 0; i < counters.size(); ++i) {
        if (i > 0) names += i + 1 == counters.size() ? " and " : ", ";
        names += "'#" + std::to_string(counters[i] + 1) + "'";
    }
    return names;
}

// How many addresses share a name when `counters` are left out of it, as
// a message says it.
std::string HowMany(const Pattern& pattern, const std::vector<std::size_t>& counters)
{
    std::uint64_t count = 1;
    for (const std::size_t c : counters) {
        if (pattern.counters[c].IsOpen()) return "every address of the open range";
        count *= pattern.counters[c].count; // at most the pattern's count
    }
    return std::to_string(count) + " addresses";
}

std::string Verb(const std::vector<std::size_t>& counters) { return counters.size() == 1 ? " is" : " are"; }

// The first address of a pattern, its open range at its first value.
std::string FirstAddress(const Pattern& pattern)
{
    return MakeText(pattern, pattern.pieces, std::vector<std::uint64_t>(pattern.counters.size()));
}

// Every name must tell its address apart from the others.
void CheckNamesDiffer(const std::string& text, const Pattern& pattern, const NameTemplate& name)
{
    const std::vector<std::size_t> left = CountersLeftOut(name, pattern);
    if (left.empty()) return;
    const std::string first =
        MakeText(pattern, name.pieces, std::vector<std::uint64_t>(pattern.counters.size()));
    throw PatternUsageError("--name would give '" + first + "' to " + HowMany(pattern, left) + ": " +
                                CounterNames(left) + Verb(left) + " not used",
                            text, pattern.counters[left.front()].position);
}

// A piece as a name template writes it: text with # [ ] \ escaped, a
// value as #N, a linked value as [#N+S|LAYOUT].
std::string AsNameTemplate(const Pattern& pattern, const PatternPiece& piece)
{
    if (const std::string* text = piece.Text()) {
        std::string escaped;
        for (const char c : *text) {
            if (c == '#' || c == '[' || c == ']' || c == '\\') escaped += '\\';
            escaped += c;
        }
        return escaped;
    }
    std::string number = "#" + std::to_string(*piece.CounterIndex() + 1);
    const LinkPiece* link = piece.Link();
    if (link == nullptr || (link->shift.amount == 0 && !link->layout)) return number;
    std::string written = "[" + number;
    if (link->shift.amount != 0) {
        written += (link->shift.amount > 0 ? "+" : "") + std::to_string(link->shift.amount);
        if (pattern.counters[link->counter].IsDate()) written += link->shift.months ? "m" : "d";
    }
    if (link->layout) written += "|" + *link->layout;
    return written + "]";
}

// Whether a value of a piece can write one of `characters`.
bool ValueCanWrite(const Pattern& pattern, const PatternPiece& piece, std::string_view characters)
{
    const Counter& counter = pattern.counters[*piece.CounterIndex()];
    if (const List* list = counter.AsList())
        return std::any_of(list->items.begin(), list->items.end(), [&](const std::string& item) {
            return item.find_first_of(characters) != std::string::npos;
        });
    return counter.IsDate() &&
           ShapeOf(LayoutOf(pattern, piece)).text.find_first_of(characters) != std::string::npos;
}

// curl --remote-name-all saves each download under the file name of its
// address: the part of the path after its last "/". Addresses that differ
// only outside it would overwrite one another: refused, with a --name
// that tells them apart.
void CheckRemoteNamesDiffer(const std::string& text, const Pattern& pattern)
{
    // The address's parts between "/" up to the query, each as a name
    // template, and the counters of each.
    struct Part {
        std::string name;
        std::vector<bool> counters;
    };
    std::vector<Part> parts(1, Part{{}, std::vector<bool>(pattern.counters.size())});
    std::vector<bool> inQuery(pattern.counters.size());
    bool query = false;
    for (const PatternPiece& piece : pattern.pieces) {
        if (query) {
            if (const auto c = piece.CounterIndex()) inQuery[*c] = true;
            continue;
        }
        if (const std::string* text = piece.Text()) {
            for (const char c : *text) {
                if (c == '?' || c == '#') {
                    query = true;
                    break;
                }
                if (c == '/') {
                    parts.push_back(Part{{}, std::vector<bool>(pattern.counters.size())});
                } else {
                    parts.back().name +=
                        AsNameTemplate(pattern, PatternPiece{TextPiece{std::string(1, c)}, 0});
                }
            }
            continue;
        }
        parts.back().name += AsNameTemplate(pattern, piece);
        parts.back().counters[*piece.CounterIndex()] = true;
        // A value that can hold a "/" begins the file name after it, one
        // that can hold a "?" or "#" the query.
        if (ValueCanWrite(pattern, piece, "/"))
            parts.push_back(Part{{}, std::vector<bool>(pattern.counters.size())});
        if (ValueCanWrite(pattern, piece, "?#")) query = true;
    }
    const Part& file = parts.back();
    std::vector<std::size_t> left;
    for (std::size_t c = 0; c < pattern.counters.size(); ++c)
        if (!file.counters[c] && pattern.counters[c].count > 1) left.push_back(c);
    if (left.empty()) return;

    // The suggestion: the parts with a counter left out as folders, then the
    // file name; a counter of the query alone, as a folder of its own.
    std::string suggestion;
    std::vector<bool> placed(pattern.counters.size());
    for (std::size_t p = 0; p + 1 < parts.size(); ++p) {
        if (std::none_of(left.begin(), left.end(), [&](std::size_t c) { return parts[p].counters[c]; }))
            continue;
        suggestion += parts[p].name + "/";
        for (std::size_t c = 0; c < placed.size(); ++c) placed[c] = placed[c] || parts[p].counters[c];
    }
    for (const std::size_t c : left)
        if (!placed[c]) suggestion += "#" + std::to_string(c + 1) + "/";
    suggestion += file.name.empty() ? "file" : file.name;

    std::string first = FirstAddress(pattern);
    first = first.substr(0, first.find_first_of("?#"));
    first = first.substr(first.rfind('/') + 1);
    throw PatternUsageError("curl would save " + HowMany(pattern, left) + " as '" + first +
                                "': " + CounterNames(left) + Verb(left) +
                                " not in the file name; tell them apart with --name, such as --name='" +
                                suggestion + "'",
                            text, pattern.counters[left.front()].position);
}

void CheckForAria2(const std::string& text, const Pattern& pattern)
{
    if (const auto at = PlaceOfByte(pattern, [](char c) { return IsLineBreak(c) || c == '\t'; }))
        throw PatternUsageError(
            "an aria2 input file cannot hold an address with a line break or a tab (a tab "
            "parts the addresses of one download there)",
            text, *at);
    if (const auto at = PlaceOfEdgeByte(
            pattern.pieces, pattern, [](char c) { return c == ' ' || c == '#'; }, false))
        throw PatternUsageError("an aria2 input file cannot hold an address that begins with a blank or '#' "
                                "(an option line or a comment there)",
                                text, *at);
}

void CheckNameForAria2(const std::string& text, const NameTemplate& name, const Pattern& pattern)
{
    Pattern names;
    names.pieces = name.pieces;
    names.counters = pattern.counters;
    if (const auto at = PlaceOfByte(names, IsLineBreak))
        throw PatternUsageError("--name: an aria2 input file cannot hold a name with a line break", text,
                                *at);
    // aria2 drops blanks around an option's value.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    for (const bool last : {false, true})
        if (const auto at = PlaceOfEdgeByte(name.pieces, pattern, blank, last))
            throw PatternUsageError(std::string("--name: an aria2 input file cannot hold a name that ") +
                                        (last ? "ends" : "begins") + " with a blank (aria2 drops it)",
                                    text, *at);
}

// Writes `text` as curl's config reader reads a quoted value: a backslash
// before backslash and quote, and \t \n \r \v for those characters.
template <class Sink>
void PutCurlQuoted(Sink& sink, std::string_view text)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* escape = nullptr;
        switch (c) {
        case '\\':
            escape = "\\\\";
            break;
        case '"':
            escape = "\\\"";
            break;
        case '\t':
            escape = "\\t";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\v':
            escape = "\\v";
            break;
        default:
            continue;
        }
        sink.Put(text.substr(start, i - start));
        sink.Put(escape);
        start = i + 1;
    }
    sink.Put(text.substr(start));
}

// A sink that quotes for curl's config reader on its way to another sink.
template <class Sink>
class CurlQuoting {
public:
    explicit CurlQuoting(Sink& sink) : sink_(sink) {}
    void Put(std::string_view text) { PutCurlQuoted(sink_, text); }

private:
    Sink& sink_;
};

// The name of the present address of a walker.
class NameMaker {
public:
    NameMaker(const Pattern& pattern, const NameTemplate& name)
        : pattern_(pattern), name_(name), indices_(pattern.counters.size())
    {
    }
    std::string Make(const AddressWalker& walker)
    {
        for (std::size_t c = 0; c < indices_.size(); ++c) indices_[c] = walker.ValueIndex(c);
        return MakeText(pattern_, name_.pieces, indices_);
    }

private:
    const Pattern& pattern_;
    const NameTemplate& name_;
    std::vector<std::uint64_t> indices_;
};

// The option lines of one download in an aria2 input file: what it sends.
template <class Sink>
void PutAria2Request(Sink& sink, const RequestHeaders& request)
{
    if (request.referer) {
        sink.Put("  referer=");
        sink.Put(*request.referer);
        sink.Put("\n");
    }
    for (const std::string& header : request.headers) {
        sink.Put("  header=");
        sink.Put(header);
        sink.Put("\n");
    }
    if (request.userAgent) {
        sink.Put("  user-agent=");
        sink.Put(*request.userAgent);
        sink.Put("\n");
    }
}

// The lines of one address in an aria2 input file or a curl config file
// (where what every download sends stands once, at the top).
template <class Sink>
void PutDownload(Sink& sink, ListFormat format, const AddressWalker& walker, NameMaker* names,
                 const RequestHeaders& request)
{
    if (format == ListFormat::Aria2) {
        walker.Put(sink);
        sink.Put("\n");
        if (names != nullptr) {
            sink.Put("  out=");
            sink.Put(names->Make(walker));
            sink.Put("\n");
        }
        PutAria2Request(sink, request);
        return;
    }
    CurlQuoting<Sink> quoting(sink);
    sink.Put("url = \"");
    walker.Put(quoting);
    sink.Put("\"\n");
    if (names != nullptr) {
        sink.Put("output = \"");
        PutCurlQuoted(sink, names->Make(walker));
        sink.Put("\"\n");
    }
}

void WriteDownloads(const Pattern& pattern, const std::optional<NameTemplate>& name, const PatternList& list,
                    FdWriter& writer)
{
    AddressWalker walker(pattern);
    std::optional<NameMaker> names;
    if (name) names.emplace(pattern, *name);
    do {
        PutDownload(writer, list.format, walker, names ? &*names : nullptr, list.request);
    } while (walker.Next());
}

std::string_view LineEnd(const PatternList& list) { return list.lineFeeds ? "\n" : "\r\n"; }

} // namespace

std::string PatternUsageError::Report() const
{
    // The caret goes under the character at the position, in the columns a
    // terminal shows.
    return std::string(what()) + "\n  " + text_ + "\n  " + CaretIndent(text_, position_) + "^\n";
}

std::uint64_t PatternList::Count() const
{
    std::uint64_t total = 0;
    const auto add = [&total](std::uint64_t count) {
        if (count > kMostAddresses - total)
            throw std::overflow_error("the list would have more than 18446744073709551615 addresses");
        total += count;
    };
    for (const Entry& entry : entries) {
        if (!entry.pattern.openCounter) {
            add(entry.pattern.count);
            continue;
        }
        for (const auto& [combination, count] : entry.ends) add(count);
    }
    return total;
}

bool PatternList::HasOpenRanges() const
{
    return std::any_of(entries.begin(), entries.end(),
                       [](const Entry& entry) { return entry.pattern.openCounter.has_value(); });
}

PatternList ReadPatterns(const Invocation& invocation)
{
    PatternList list;
    list.format = invocation.format;
    list.lineFeeds = invocation.lineFeeds;
    list.request = invocation.network.request;
    std::uint64_t total = 0;
    for (const std::string& text : invocation.patterns) {
        PatternList::Entry entry;
        try {
            entry.pattern = ParsePattern(text);
        } catch (const PatternError& e) {
            throw PatternUsageError(e.what(), text, e.Position());
        }
        // An open range's count is known only once its end is found.
        if (!entry.pattern.openCounter) {
            if (entry.pattern.count > kMostAddresses - total)
                throw PatternUsageError("the patterns make more than 18446744073709551615 addresses together",
                                        text, 0);
            total += entry.pattern.count;
        }
        CheckLineBreaks(text, entry.pattern);
        if (invocation.format == ListFormat::Aria2) CheckForAria2(text, entry.pattern);
        if (invocation.name) {
            try {
                entry.name = ParseNameTemplate(*invocation.name, entry.pattern);
            } catch (const PatternError& e) {
                throw PatternUsageError(std::string("--name: ") + e.what(), *invocation.name, e.Position());
            }
            if (invocation.format == ListFormat::Aria2)
                CheckNameForAria2(*invocation.name, *entry.name, entry.pattern);
            CheckNamesDiffer(text, entry.pattern, *entry.name);
            list.namesMakeFolders = list.namesMakeFolders || MakesFolders(*entry.name, entry.pattern);
        } else if (invocation.format == ListFormat::Curl) {
            CheckRemoteNamesDiffer(text, entry.pattern);
        }
        list.entries.push_back(std::move(entry));
    }
    return list;
}

std::string ListHeader(const PatternList& list)
{
    if (list.format != ListFormat::Curl) return "";
    // The addresses as they are, never globbed again by curl; each download
    // in a file: under its name, in the folders curl makes, or under the
    // file name of its address.
    std::string header = "globoff\n";
    const auto option = [&](std::string_view name, const std::string& value) {
        StringSink quoted;
        PutCurlQuoted(quoted, value);
        header.append(name).append(" = \"").append(quoted.Take()).append("\"\n");
    };
    if (list.request.referer) option("referer", *list.request.referer);
    for (const std::string& line : list.request.headers) option("header", line);
    if (list.request.userAgent) option("user-agent", *list.request.userAgent);
    if (list.entries.empty() || !list.entries.front().name) {
        header += "remote-name-all\n";
    } else if (list.namesMakeFolders) {
        header += "create-dirs\n";
    }
    return header;
}

namespace {

// The ordinary patterns an entry stands for: itself, or with an open range
// one for each combination where its series has addresses.
template <class Visit>
void ForEachPattern(const PatternList::Entry& entry, Visit visit)
{
    if (!entry.pattern.openCounter) {
        visit(entry.pattern);
        return;
    }
    for (const auto& [combination, count] : entry.ends)
        visit(CloseOpenRange(entry.pattern, combination, count));
}

} // namespace

void PutPatternEntries(const PatternList& list, FdWriter& writer)
{
    for (const PatternList::Entry& entry : list.entries) {
        ForEachPattern(entry, [&](const Pattern& pattern) {
            if (list.format == ListFormat::List) {
                WriteAddresses(pattern, writer, LineEnd(list));
            } else {
                WriteDownloads(pattern, entry.name, list, writer);
            }
        });
    }
}

// One ordinary pattern being walked: the entry's own, or one of its open
// range closed at an end.
struct PatternEntries::Walk {
    Pattern closed;
    const Pattern& pattern;
    AddressWalker walker;
    std::optional<NameMaker> names;
    Walk(const PatternList::Entry& entry, std::optional<Pattern> closedPattern)
        : closed(closedPattern ? std::move(*closedPattern) : Pattern{}),
          pattern(closedPattern ? closed : entry.pattern), walker(pattern)
    {
        if (entry.name) names.emplace(pattern, *entry.name);
    }
    // `pattern` may refer to the walk's own member.
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
};

PatternEntries::PatternEntries(const PatternList& list) : list_(list) {}

PatternEntries::~PatternEntries() = default;

// Starts the walk of the next ordinary pattern from (pattern_, end_) on;
// false when there is none.
bool PatternEntries::Start()
{
    for (; pattern_ < list_.entries.size(); ++pattern_, end_ = 0) {
        const PatternList::Entry& entry = list_.entries[pattern_];
        if (!entry.pattern.openCounter) {
            if (end_ > 0) continue;
            walk_ = std::make_unique<Walk>(entry, std::nullopt);
            end_ = 1;
            return true;
        }
        if (end_ < entry.ends.size()) {
            const auto& [combination, count] = entry.ends[end_++];
            walk_ = std::make_unique<Walk>(entry, CloseOpenRange(entry.pattern, combination, count));
            return true;
        }
    }
    return false;
}

bool PatternEntries::Next(ListEntry& entry)
{
    if (!walk_ || !walk_->walker.Next()) {
        walk_.reset();
        if (!Start()) return false;
    }
    const AddressWalker& walker = walk_->walker;
    entry.address = walker.Address();
    StringSink text;
    if (list_.format == ListFormat::List) {
        text.Put(entry.address);
        text.Put(LineEnd(list_));
    } else {
        PutDownload(text, list_.format, walker, walk_->names ? &*walk_->names : nullptr, list_.request);
    }
    entry.text = text.Take();
    return true;
}

std::optional<std::uint64_t> PatternEntries::Count() const { return list_.Count(); }

} // namespace quorvane::cli
