#include "cli/PatternOutput.h"

#include <algorithm>
#include <functional>

#include "cli/FdWriter.h"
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

// The lines of one address in an aria2 input file or a curl config file.
template <class Sink>
void PutDownload(Sink& sink, ListFormat format, const AddressWalker& walker, NameMaker* names)
{
    if (format == ListFormat::Aria2) {
        walker.Put(sink);
        sink.Put("\n");
        if (names != nullptr) {
            sink.Put("  out=");
            sink.Put(names->Make(walker));
            sink.Put("\n");
        }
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

void WriteDownloads(const Pattern& pattern, const std::optional<NameTemplate>& name, ListFormat format,
                    FdWriter& writer)
{
    AddressWalker walker(pattern);
    std::optional<NameMaker> names;
    if (name) names.emplace(pattern, *name);
    do {
        PutDownload(writer, format, walker, names ? &*names : nullptr);
    } while (walker.Next());
}

std::string_view LineEnd(const PatternList& list) { return list.lineFeeds ? "\n" : "\r\n"; }

} // namespace

std::string PatternUsageError::Report() const
{
    // The caret goes under the character at the position: a byte that
    // continues a UTF-8 character takes no column, a tab keeps its own.
    std::string caret = "  ";
    for (std::size_t i = 0; i < position_ && i < text_.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text_[i]);
        if (byte == '\t') {
            caret += '\t';
        } else if ((byte & 0xC0) != 0x80) {
            caret += ' ';
        }
    }
    return std::string(what()) + "\n  " + text_ + "\n" + caret + "^\n";
}

std::uint64_t PatternList::Count() const
{
    std::uint64_t total = 0;
    for (const Entry& entry : entries) {
        if (!entry.pattern.openCounter) {
            total += entry.pattern.count;
            continue;
        }
        for (const auto& [combination, count] : entry.ends) total += count;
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
        if (invocation.format == ListFormat::Aria2) CheckForAria2(text, entry.pattern);
        if (invocation.name) {
            try {
                entry.name = ParseNameTemplate(*invocation.name, entry.pattern);
            } catch (const PatternError& e) {
                throw PatternUsageError(std::string("--name: ") + e.what(), *invocation.name, e.Position());
            }
            if (invocation.format == ListFormat::Aria2)
                CheckNameForAria2(*invocation.name, *entry.name, entry.pattern);
        }
        list.entries.push_back(std::move(entry));
    }
    list.namesMakeFolders = invocation.name && invocation.name->find('/') != std::string::npos;
    return list;
}

std::string ListHeader(const PatternList& list)
{
    // Names in folders: curl makes the folders it writes into.
    return list.format == ListFormat::Curl && list.namesMakeFolders ? "create-dirs\n" : "";
}

ListOutcome FindOpenEnds(PatternList& list, CheckedRun& run)
{
    for (PatternList::Entry& entry : list.entries) {
        if (!entry.pattern.openCounter) continue;
        const Pattern& pattern = entry.pattern;
        const RangeSegment& open = pattern.counters[*pattern.openCounter].AsRange()->segments.front();
        const auto highest = static_cast<std::int64_t>(std::min<std::uint64_t>(open.count - 1, INT64_MAX));
        entry.ends.clear();
        for (std::uint64_t combination = 0; combination < pattern.count; ++combination) {
            const auto addressOf = [&](std::int64_t index) {
                return OpenRangeAddress(pattern, combination, static_cast<std::uint64_t>(index));
            };
            std::optional<std::int64_t> last;
            try {
                last = run.FindLastNumber(addressOf, 0, highest, addressOf);
            } catch (const SeriesEndError& error) {
                run.Progress().Say(error.what());
                return ListOutcome::NotMade;
            }
            if (last) entry.ends.emplace_back(combination, static_cast<std::uint64_t>(*last) + 1);
        }
    }
    return ListOutcome::Complete;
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

void WritePatternList(const PatternList& list, FdWriter& writer)
{
    writer.Put(ListHeader(list));
    for (const PatternList::Entry& entry : list.entries) {
        ForEachPattern(entry, [&](const Pattern& pattern) {
            if (list.format == ListFormat::List) {
                WriteAddresses(pattern, writer, LineEnd(list));
            } else {
                WriteDownloads(pattern, entry.name, list.format, writer);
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
        PutDownload(text, list_.format, walker, walk_->names ? &*walk_->names : nullptr);
    }
    entry.text = text.Take();
    return true;
}

std::optional<std::uint64_t> PatternEntries::Count() const { return list_.Count(); }

} // namespace quorvane::cli
