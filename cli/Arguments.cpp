/*
 * Turns the command line's words into one Invocation, or throws UsageError with a message that
 * names the option at fault. Reader walks the arguments, looks each option up in the kOptions
 * table and stores its raw value in a Given, where an option left out stays distinct from one
 * given empty. ParseArguments runs only on the finished Given: it refuses combinations that
 * contradict each other, fills gaps first from the --like address and then from the defaults, and
 * converts the texts last. Where a format, a name or --show-pattern needs a pattern, the separate
 * fields are rewritten as one. HelpText is independent of all this but takes its default values
 * from the same constants.
 */
#include "cli/Arguments.h"

#include <array>
#include <cstdint>
#include <string>

#include "cli/SampleAddress.h"
#include "core/FieldDefaults.h"
#include "core/UrlListBuilder.h"

namespace quorvane::cli {

namespace {

// What the command line said, before defaults and --like fill the gaps.
struct Given {
    // Kept as text and optional: an unset field falls back to --like or a default, while one set
    // to an empty text wins over both. So --suffix= gives lines without a suffix, and leaving
    // --suffix out gives the default one. Numbers are converted later, by MakeRequest.
    std::optional<std::string> base, prefix, first, last, suffix, padText, padWidth, like, output, format,
        name;
    // Handed over unconverted to ReadNetworkOptions.
    std::optional<std::string> gap, jobs, wait, timeout, referer, userAgent;
    // Collects every --header in the order given, where a repeated single-value option overwrites
    // the earlier one.
    std::vector<std::string> headers;
    // Three states, because yes, no and not given differ: --pad=no switches off the padding that a
    // --like address brings, while an unset pad takes it over.
    std::optional<bool> pad, lf, check;
    bool help = false;
    bool version = false;
    bool count = false;
    bool showPattern = false;
    // In command-line order, which is also the order in which their lists follow one another.
    std::vector<std::string> patterns;
};

// One option and where its value goes: exactly one of the four is set.
struct OptionSpec {
    // Written without the leading dashes; ReadLong strips them before it looks a name up.
    std::string_view name;
    // '\0' stands for no short form.
    char shortName = '\0';
    // Pointers to members of Given, not addresses, so that the table can be a constant and Take
    // can apply a row to whichever Given it fills.
    std::optional<std::string> Given::*value = nullptr; // --name=VALUE or --name VALUE
    std::optional<bool> Given::*toggle = nullptr;       // --name, or --name=WHEN (yes/no)
    bool Given::*flag = nullptr;                        // --name alone
    std::vector<std::string> Given::*values = nullptr;  // --name=VALUE, each time given
};

// The columns are positional: name, short letter, value, toggle, flag, values, so the nullptrs
// move a target to its column. The array size must equal the number of rows. A size too large
// leaves rows with an empty name, and "--=x" would then match one of those instead of being
// reported as unknown.
constexpr std::array<OptionSpec, 25> kOptions{{
    {"base", '\0', &Given::base},
    {"prefix", '\0', &Given::prefix},
    {"first", '\0', &Given::first},
    {"last", '\0', &Given::last},
    {"suffix", '\0', &Given::suffix},
    {"pad", '\0', nullptr, &Given::pad},
    {"pad-text", '\0', &Given::padText},
    {"pad-width", '\0', &Given::padWidth},
    {"like", '\0', &Given::like},
    {"output", 'o', &Given::output},
    {"lf", '\0', nullptr, &Given::lf},
    {"format", '\0', &Given::format},
    {"name", '\0', &Given::name},
    {"count", '\0', nullptr, nullptr, &Given::count},
    {"show-pattern", '\0', nullptr, nullptr, &Given::showPattern},
    {"check", '\0', nullptr, &Given::check},
    {"gap", '\0', &Given::gap},
    {"jobs", '\0', &Given::jobs},
    {"wait", '\0', &Given::wait},
    {"timeout", '\0', &Given::timeout},
    {"referer", '\0', &Given::referer},
    {"header", '\0', nullptr, nullptr, nullptr, &Given::headers},
    {"user-agent", '\0', &Given::userAgent},
    {"help", 'h', nullptr, nullptr, &Given::help},
    {"version", '\0', nullptr, nullptr, &Given::version},
}};

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Changes A to Z only and does not depend on the locale, so the bytes of a UTF-8 character pass
// through unchanged.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is lowered, so `word` must already be in lower case.
bool SameWord(std::string_view text, std::string_view word)
{
    // Equal lengths are what keep word[i] in range below; they also rule out abbreviations, so "y"
    // does not count as "yes".
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (LowerAscii(text[i]) != word[i]) return false;
    return true;
}

// Accepts the words in any case. An empty text, as in --pad=, matches none of them and is refused,
// unlike a bare --pad, which never gets here.
bool ReadSwitch(const OptionSpec& spec, std::string_view text)
{
    for (std::string_view word : {"true", "1", "yes", "on"})
        if (SameWord(text, word)) return true;
    for (std::string_view word : {"false", "0", "no", "off"})
        if (SameWord(text, word)) return false;
    throw UsageError("option '--" + std::string(spec.name) + "' takes yes or no (true/false, 1/0, yes/no, " +
                     "on/off), not " + Quoted(text));
}

// Matches whole names only: --pre is unknown, not short for --prefix. The pointer returned leads
// into the constant table, so it stays valid; null means there is no such option.
const OptionSpec* FindLong(std::string_view name)
{
    for (const OptionSpec& spec : kOptions)
        if (spec.name == name) return &spec;
    return nullptr;
}

const OptionSpec* FindShort(char name)
{
    // The test for '\0' keeps rows without a short form from matching a NUL character in an
    // argument.
    for (const OptionSpec& spec : kOptions)
        if (spec.shortName != '\0' && spec.shortName == name) return &spec;
    return nullptr;
}

// Read and Take share the cursor next_: Read steps past an option before handling it, and Take may
// step once more to use the following argument as the option's value. That argument is then not
// seen again as an option or a pattern.
class Reader {
public:
    // Only views the arguments, which must outlive the reader; what goes into given_ is copied.
    explicit Reader(std::span<const std::string_view> args) : args_(args) {}

    Given Read()
    {
        // Set by the first "--" and not cleared again, so a second "--" is itself a pattern.
        bool optionsEnded = false;
        // No step in the loop header, because the number of arguments used up depends on the
        // option.
        for (next_ = 0; next_ < args_.size();) {
            const std::string_view arg = args_[next_++];
            if (!optionsEnded && arg == "--") {
                optionsEnded = true;
            } else if (!optionsEnded && arg == "-") {
                // A lone "-" has a meaning only as a value, as in "-o -", and there Take consumes
                // it before this loop can see it.
                throw UsageError("unexpected argument " + Quoted(arg));
            } else if (optionsEnded || arg.empty() || arg[0] != '-') {
                // The empty test comes before arg[0], which an empty argument does not have; such
                // an argument is stored as an empty pattern.
                given_.patterns.emplace_back(arg);
            } else if (arg[1] == '-') {
                // arg[1] exists at this point: empty arguments and a lone "-" were dealt with by
                // the branches above.
                ReadLong(arg.substr(2));
            } else {
                ReadShortGroup(arg.substr(1));
            }
        }
        return given_;
    }

private:
    void ReadLong(std::string_view body)
    {
        const std::size_t equals = body.find('=');
        const std::string_view name = body.substr(0, equals);
        const OptionSpec* spec = FindLong(name);
        if (spec == nullptr) throw UsageError("unknown option " + Quoted("--" + std::string(name)));
        // Unset and empty differ here as well: --suffix= attaches an empty text, while --suffix
        // alone makes Take use the next argument.
        std::optional<std::string_view> attached;
        if (equals != std::string_view::npos) attached = body.substr(equals + 1);
        Take(*spec, attached, "--" + std::string(spec->name));
    }

    // -h, -o FILE, -oFILE, and several together (-ho FILE).
    void ReadShortGroup(std::string_view letters)
    {
        // In "-ho FILE" the h sets its flag and the loop goes on to o, which finds no letters left
        // and takes FILE from the next argument.
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const std::string shown = std::string("-") + letters[i];
            const OptionSpec* spec = FindShort(letters[i]);
            if (spec == nullptr) throw UsageError("unknown option " + Quoted(shown));
            // An option with a value ends the group, since whatever follows its letter is the
            // value: "-oh" writes to a file named h. An '=' is not skipped either, so "-o=x" names
            // the file "=x".
            if (spec->value != nullptr || spec->values != nullptr) {
                std::optional<std::string_view> attached;
                if (i + 1 < letters.size()) attached = letters.substr(i + 1);
                Take(*spec, attached, shown);
                return;
            }
            Take(*spec, std::nullopt, shown);
        }
    }

    // Stores one option's value where its table row points. `shown` is the option as the user
    // typed it, long or short, for the messages.
    void Take(const OptionSpec& spec, std::optional<std::string_view> attached, const std::string& shown)
    {
        if (spec.value != nullptr || spec.values != nullptr) {
            if (!attached) {
                // next_ already points past the option itself, so being at the end means that
                // nothing follows it.
                if (next_ == args_.size()) throw UsageError("option " + Quoted(shown) + " needs a value");
                // Taken whatever it looks like, which lets "--first -5" give a negative number; by
                // the same rule "--prefix --lf" makes "--lf" the prefix.
                attached = args_[next_++];
            }
            if (spec.value != nullptr) {
                // The last one given wins: "--last 5 --last 9" ends at 9.
                given_.*spec.value = std::string(*attached);
            } else {
                (given_.*spec.values).emplace_back(*attached);
            }
        } else if (spec.toggle != nullptr) {
            // A toggle reads only an attached value and does not look at the next argument: "--pad
            // no" switches padding on and leaves "no" to be read as a pattern.
            given_.*spec.toggle = attached ? ReadSwitch(spec, *attached) : true;
        } else {
            if (attached) throw UsageError("option " + Quoted(shown) + " takes no value");
            given_.*spec.flag = true;
        }
    }

    std::span<const std::string_view> args_;
    // Index of the first argument not yet used.
    std::size_t next_ = 0;
    Given given_;
};

// A text as it stands in a pattern: [ ] { } written with a backslash.
std::string InPattern(std::string_view text)
{
    std::string written;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == '{' || c == '}') written += '\\';
        written += c;
    }
    return written;
}

// The pattern of the numbered list: its number a range, padded as the
// padding rule pads it. Throws UsageError where no pattern gives the same
// list.
std::string PatternOfNumbers(const GenerationRequest& request, bool padded, const std::string& padText,
                             const std::string& suffix, bool openEnd)
{
    const std::string before = request.BaseAddress + request.FilePrefix;
    if (!openEnd && request.LastNumber < request.FirstNumber)
        throw UsageError("the list is empty (--last is below --first): there is no pattern to write");
    // With a pad width of 0 the padding adds nothing, as every number has at least one character,
    // so the pad text does not matter then. A negative number is refused because the padding goes
    // in front of the sign, giving something like "00-5", which a range cannot start with.
    if (padded && request.PadWidth > 0 && (padText != "0" || request.FirstNumber < 0))
        throw UsageError("a pattern pads with '0' only, and no negative number: this padding has no pattern");
    // The backslash would apply to the '[' that follows and turn the range into plain text.
    if (!before.empty() && before.back() == '\\')
        throw UsageError("a pattern cannot hold a '\\' just before its range");
    // Also bounds the zeros inserted below. A number not longer than the pad width ends up one
    // character longer than that width, hence the + 1 in the message: width 4096 gives 4097
    // digits.
    constexpr std::int32_t kWidestPattern = 4096;
    if (padded && request.PadWidth > kWidestPattern)
        throw UsageError("a pattern pads to at most " + std::to_string(kWidestPattern + 1) +
                         " digits: this padding has no pattern");
    // A pattern pads every number to the length of its start, so padding the start alone is
    // enough. With pad width 3 and first number 7, 3 - 1 + 1 = 3 zeros give "0007"; 50 then comes
    // out as "0050" and 1000 stays as it is, just as the padding rule has it.
    std::string first = std::to_string(request.FirstNumber);
    if (padded) first.insert(0, PadCopies(first.size(), request.PadWidth), '0');
    // An open end writes nothing after the dash, as in "[0007-]". The brackets of the range itself
    // must stay unescaped, so only the texts around it go through InPattern.
    return InPattern(before) + "[" + first + "-" + (openEnd ? "" : std::to_string(request.LastNumber)) + "]" +
           InPattern(suffix);
}

} // namespace

// The steps build on one another: combinations are checked on the raw options, the --like address
// is read next, then the two auto cases are settled, and only then are numbers converted, because
// "auto" must have been replaced by a number before MakeRequest sees it.
Invocation ParseArguments(std::span<const std::string_view> args)
{
    // Reads everything before anything is acted on, so an unknown option is refused even next to
    // --help.
    const Given given = Reader(args).Read();

    Invocation invocation;
    // Returns before the checks below, so --help answers even beside options that contradict each
    // other; it also goes before --version.
    if (given.help) {
        invocation.action = Invocation::Action::ShowHelp;
        return invocation;
    }
    if (given.version) {
        invocation.action = Invocation::Action::ShowVersion;
        return invocation;
    }

    invocation.patterns = given.patterns;
    invocation.countOnly = given.count;
    invocation.showPattern = given.showPattern;
    invocation.name = given.name;
    if (given.format) {
        // Compared exactly, unlike the yes/no words: "List" is refused.
        if (*given.format == "list") {
            invocation.format = ListFormat::List;
        } else if (*given.format == "aria2") {
            invocation.format = ListFormat::Aria2;
        } else if (*given.format == "curl") {
            invocation.format = ListFormat::Curl;
        } else {
            throw UsageError("option '--format' takes list, aria2 or curl, not " + Quoted(*given.format));
        }
    }
    if (!given.patterns.empty()) {
        // A pattern says the whole address; the options that build one
        // field by field have nothing to add to it.
        if (given.last == kLastAuto)
            throw UsageError("option '--last=auto' cannot go with a pattern: end a range of it open instead "
                             "([1-])");
        // Holds pointers into `given`, so nothing is copied. When several of these are given, the
        // message names the first in this order, not the first on the command line.
        const std::pair<const std::optional<std::string>*, std::string_view> fields[] = {
            {&given.base, "--base"},          {&given.prefix, "--prefix"}, {&given.first, "--first"},
            {&given.last, "--last"},          {&given.suffix, "--suffix"}, {&given.padText, "--pad-text"},
            {&given.padWidth, "--pad-width"}, {&given.like, "--like"}};
        for (const auto& [value, option] : fields)
            if (value->has_value())
                throw UsageError("option '" + std::string(option) +
                                 "' cannot go with a pattern, which gives " + "the whole address");
        // Checked apart from the table above because it is a toggle, not a text. Being given at
        // all is what counts, so --pad=no is refused too.
        if (given.pad)
            throw UsageError("option '--pad' cannot go with a pattern, which gives the whole address");
        if (given.showPattern)
            throw UsageError("option '--show-pattern' shows the pattern that --like and the options make; "
                             "a pattern given is shown as it is");
    }
    if (given.name && invocation.format == ListFormat::List)
        throw UsageError("option '--name' needs --format=aria2 or --format=curl: a plain list has no names");
    // "-o -" is let through, since it names standard output, where the pattern goes anyway.
    if (given.showPattern && (given.count || (given.output && *given.output != "-")))
        throw UsageError("option '--show-pattern' writes the pattern to standard output; it cannot go with " +
                         std::string(given.count ? "'--count'" : "'-o'"));
    if (given.count && given.output && *given.output != "-")
        throw UsageError("option '--count' writes the count to standard output; it cannot go with '-o'");

    // --like fills in what the options given do not.
    SampleShape sample{defaults::kBaseAddress, defaults::kFilePrefix, defaults::kSuffix, "", false, 0};
    // Kept as text because MakeRequest takes text. It changes only when the sample is padded, so
    // --pad with an unpadded --like address uses the default width.
    std::string samplePadWidth = defaults::kPadWidth;
    if (given.like) {
        const std::optional<SampleShape> shape = ShapeOfSample(*given.like);
        if (!shape)
            throw UsageError("no number in the file name or the query of the --like address " +
                             Quoted(*given.like));
        // Replaces the defaults as a whole, so an address without a prefix gets an empty one and
        // not the default prefix.
        sample = *shape;
        if (sample.padded) samplePadWidth = std::to_string(sample.padWidth);
    }

    // --last=auto: the server says where the list ends; until then it may
    // go up to the highest number.
    const bool lastIsAuto = given.last == kLastAuto;
    // --first=auto, and --like with --last=auto: the server says where the
    // list starts, found downwards from the --like address's number (or
    // from --last), which stands for the first number until then. Where the
    // options make a pattern (--format, --name, --show-pattern), its range
    // starts where it is given.
    const bool asPattern =
        given.patterns.empty() && (invocation.format != ListFormat::List || given.name || given.showPattern);
    // Has to come before the first number is settled below, since a pattern has no way to say that
    // its start is to be searched for.
    if (given.first == kLastAuto && asPattern)
        throw UsageError("option '--first=auto' needs a plain list: with --format, --name or --show-pattern "
                         "the options make a pattern, whose range starts where it is given");
    // An explicit --first, even a plain number, switches off the search that --like with
    // --last=auto would start by itself.
    const bool firstIsAuto =
        given.first == kLastAuto || (given.like && lastIsAuto && !given.first && !asPattern);
    std::optional<std::string> first = given.first;
    if (firstIsAuto) {
        if (given.like) {
            first = sample.number;
        } else if (!lastIsAuto) {
            // "--first=auto --last 50" searches down from 50; without a --last the default last
            // number is the starting point.
            first = given.last.value_or(defaults::kLastNumber);
        } else {
            // Both ends are auto and there is no --like address, so no number is known at all.
            throw UsageError("option '--first=auto' needs a number to search down from: --like URL, or a "
                             "--last number");
        }
    }
    // The values are matched by position, so their order must follow the structure that
    // ReadNetworkOptions takes.
    invocation.network = ReadNetworkOptions({given.check, lastIsAuto, given.gap, given.jobs, given.wait,
                                             given.timeout, given.referer, given.headers, given.userAgent});
    // This and findFirst are set before RefuseUnusedNetworkOptions runs, because it is handed the
    // whole structure to judge.
    invocation.network.writesDownloaderFile = invocation.format != ListFormat::List;
    invocation.network.findFirst = firstIsAuto;
    // With patterns, once it is known whether one has an open range.
    if (given.patterns.empty() && !asPattern) RefuseUnusedNetworkOptions(invocation.network, false);
    // Each part is the option if given, else the sample's, else the default. With --last=auto the
    // last number is 2147483647, the highest a 32-bit number can be.
    invocation.request =
        MakeRequest(given.base.value_or(sample.base), given.prefix.value_or(sample.prefix),
                    given.padWidth.value_or(samplePadWidth), first.value_or(defaults::kFirstNumber),
                    lastIsAuto ? std::to_string(INT32_MAX) : given.last.value_or(defaults::kLastNumber));
    // Taken from the converted request, not from the text: "--first=auto --last=$10" searches down
    // from 16.
    if (firstIsAuto) invocation.firstSearchedFrom = invocation.request.FirstNumber;
    invocation.paddingOn = given.pad.value_or(sample.padded);
    // Comes from the option or the default alone; the --like address has no say in it.
    invocation.padText = given.padText.value_or(defaults::kPadText);
    invocation.suffix = given.suffix.value_or(sample.suffix);
    invocation.lineFeeds = given.lf.value_or(false);
    if (asPattern) {
        // --last=auto is the pattern's open range.
        invocation.patterns = {PatternOfNumbers(invocation.request, invocation.paddingOn, invocation.padText,
                                                invocation.suffix, lastIsAuto)};
        // The pattern's open range now says that the end is to be found, so the switch that says
        // it for the separate fields is cleared.
        invocation.network.findLast = false;
    }
    // An unset output also differs from "-", so it is copied as unset; both cases leave
    // invocation.output as it was.
    if (given.output != "-") invocation.output = given.output; // "-o -": standard output
    return invocation;
}

// The default values are spliced in from the constants ParseArguments uses, so the two cannot
// drift apart. Option names and limits are plain text here and do not come from kOptions, so a new
// option needs an entry in both places. The text holds many '%' signs, such as %Y, and must be
// printed as data, not used as a printf format. The leading std::string() makes each + join
// strings, whatever character type the constants have.
std::string HelpText()
{
    namespace d = defaults;
    // clang-format off
    return std::string() +
        "Usage: quorvane-list [OPTION]... [PATTERN]...\n"
        "Writes a list of web addresses, one per line, each line ended with CR LF.\n"
        "Without a PATTERN, the lines are\n"
        "  base address + prefix + number (optionally padded) + suffix\n"
        "for every number from --first to --last. A PATTERN is an address with\n"
        "ranges and lists in it (see Patterns below); the lists of several patterns\n"
        "follow one another.\n"
        "\n"
        "Options for the lines without a pattern:\n"
        "      --base=TEXT         base address, with its own final '/'\n"
        "                            (default: " + d::kBaseAddress + ")\n"
        "      --prefix=TEXT       file-name prefix (default: " + d::kFilePrefix + ")\n"
        "      --first=NUMBER      first number (default: " + d::kFirstNumber + "); auto: ask the\n"
        "                            server where the series starts, searching down\n"
        "                            from the --like address's number (or from --last);\n"
        "                            with --like and --last=auto, auto is the default\n"
        "      --last=NUMBER       last number (default: " + d::kLastNumber + "); auto: ask the\n"
        "                            server where the series ends\n"
        "      --suffix=TEXT       file-name suffix (default: " + d::kSuffix + ")\n"
        "      --pad[=WHEN]        widen numbers: put (pad width - length + 1) copies of\n"
        "                            the pad text in front of every number not longer\n"
        "                            than the pad width; WHEN is yes or no (also\n"
        "                            true/false, on/off, 1/0), yes when left out\n"
        "      --pad-text=TEXT     pad text (default: " + d::kPadText + ")\n"
        "      --pad-width=NUMBER  pad width (default: " + d::kPadWidth + ")\n"
        "      --like=URL          take base, prefix, suffix and padding from one\n"
        "                            address of the series: its number is the last run\n"
        "                            of digits in the file name (the last part of the\n"
        "                            path), not in its extension (mp4); only if the file\n"
        "                            name has none, in the query, a position (page, p,\n"
        "                            id, n, no, num, idx, ep, ch, part, img, ...) first;\n"
        "                            never in the fragment (#...). Passed over: a word\n"
        "                            of its own (h264, x265, mp3, 1080p, 4k, 320kbps), an\n"
        "                            id (9f8e7, a1b2c3, 1920x1080), a time stamp (10\n"
        "                            digits or more), a %-escape (%20); where there is\n"
        "                            nothing else, they count.\n"
        "                            A leading zero pads with '0' to the number's own\n"
        "                            length; the options given set the rest and win\n"
        "\n"
        "Options for every list:\n"
        "  -o, --output=FILE       write to FILE, replaced only once the whole list is\n"
        "                            written; - is standard output\n"
        "      --lf[=WHEN]         end lines with LF instead of CR LF\n"
        "      --format=FORMAT     list (default): one address a line; aria2: an input\n"
        "                            file for aria2c -i; curl: a config file for curl -K,\n"
        "                            which fetches the addresses as they are (globoff)\n"
        "                            and saves each under its --name, or else under the\n"
        "                            file name of its address (both with LF line ends;\n"
        "                            without a PATTERN, of the one --like and the\n"
        "                            options make)\n"
        "      --name=TEMPLATE     with --format=aria2 or curl, each download's file\n"
        "                            name: #1, #2, ... stand for the value of the first,\n"
        "                            second, ... range or list as written in the\n"
        "                            address; [#2+1] and [#1|%Y%m%d] as in a pattern;\n"
        "                            \\# is a '#'; a '/' makes folders. Refused: a name\n"
        "                            that could leave the download folder or be '-', and\n"
        "                            one that leaves out a range or list (two addresses\n"
        "                            would share a name)\n"
        "      --show-pattern      print the pattern that --like and the options make,\n"
        "                            not the list (without a PATTERN, a format and a\n"
        "                            name make one too: #1 is the number)\n"
        "      --count             print the number of addresses, not the list (with\n"
        "                            --check, of those that exist)\n"
        "      --check[=WHEN]      ask the server about each address and write only\n"
        "                            those that exist, in any format\n"
        "      --gap=N             with --last=auto or an open range: step over holes of\n"
        "                            up to N missing numbers (default: 3)\n"
        "      --jobs=N            ask up to N (1 to 16) at once (default: 1)\n"
        "      --wait=SECONDS      wait between requests (default: 0)\n"
        "      --timeout=SECONDS   give up on a request after SECONDS (default: 15)\n"
        "      --referer=URL       send URL as the Referer of every request, and write it\n"
        "                            into the aria2 or curl file\n"
        "      --header='NAME: VALUE'\n"
        "                          send this header too, likewise (repeatable); a\n"
        "                            header's value is never shown in a message\n"
        "      --user-agent=TEXT   the User-Agent, likewise (default for the server's\n"
        "                            questions: quorvane-list/VERSION)\n"
        "  -h, --help              show this help and exit\n"
        "      --version           show the version and exit\n"
        "\n"
        "A value may also follow its option as the next argument (--last 50). A NUMBER\n"
        "is 32-bit: optional leading blanks and a sign, then decimal digits; or '$' and\n"
        "hexadecimal digits. After '--' every argument is a pattern.\n"
        "\n"
        "Patterns (ranges and lists count from #1; the last one changes fastest):\n"
        "  [1-200] [001-120]   numbers; a start with a leading zero pads every number\n"
        "                        with zeros to the start's length\n"
        "  [1-99:2] [10-1] [-5-5]\n"
        "                      a step; downwards; negative (64-bit numbers)\n"
        "  [1-5,16,20-65]      several ranges in one bracket, in the order written\n"
        "  [a-z] [A-Z] [a-zz]  letters; past z: aa, ab, ...\n"
        "  {small,large,}      a list of texts (the last one here is empty)\n"
        "  [#1] [#2+1] [#2-1]  a linked counter: the value of the first range or list\n"
        "                        again, as written; the second one's shifted by 1\n"
        "  [2024-01-01..2024-12-31:1d|%Y%m%d]\n"
        "                      dates (YYYY-MM-DD, none that does not exist); the step\n"
        "                        in d, w, m or y (days, weeks, months, years; 1d when\n"
        "                        left out; a month step keeps the day, or takes the\n"
        "                        month's last); after '|' the layout: %Y year, %y its\n"
        "                        last two digits, %m month, %d day, %j day of the year,\n"
        "                        %-m %-d %-j without zeros, %% a '%'; %Y-%m-%d when\n"
        "                        left out\n"
        "  [#1|%Y/%m] [#1+1d]  a date again, in a layout of its own, or shifted by\n"
        "                        days, weeks, months or years\n"
        "  [1-] [001-:2] [2024-01-01..|%Y%m%d]\n"
        "                      an open range: upwards to where the series ends, as\n"
        "                        --last=auto finds it (at each value of the ranges\n"
        "                        before it); alone in its bracket, and last in its\n"
        "                        pattern or followed by open ranges only: in\n"
        "                        ch[01-]/p[001-] the chapters end where a chapter's\n"
        "                        first page (the ranges after it at their first\n"
        "                        values) and the --gap after it are missing\n"
        "  \\[ \\] \\{ \\}         the characters themselves; in a list, '\\' makes any\n"
        "                        character text ({a\\,b} is the one item a,b)\n"
        "A pattern that curl's URL globbing reads gives the same list as curl, save\n"
        "numbers above 9223372036854775807 and letters from upper to lower case\n"
        "([Y-b]), which are refused.\n"
        "\n"
        "Asking the server (--check, --last=auto, an open range): a HEAD request, or a\n"
        "GET of the first byte where HEAD is refused; redirects are followed (at most\n"
        "5). 2xx exists; 404 and 410 are missing, as is an HTML page in place of a\n"
        "picture, video, audio or archive file; 429 and 503 are asked again (twice at\n"
        "most, after Retry-After); anything else is reported and left out. Only http\n"
        "and https are asked, also after a redirect; certificates are verified;\n"
        "http_proxy, https_proxy and no_proxy are honoured. The end of a series is\n"
        "found with steps doubling from the first number until an address is missing,\n"
        "halving back to the boundary, and a check that the --gap numbers after it are\n"
        "missing too; once a hole is met, every missing address is checked so. Where\n"
        "every address asked exists up to the highest number, one that cannot be in the\n"
        "series is asked: when it exists too, the server answers every address and the\n"
        "run fails.\n"
        "\n"
        "Examples:\n"
        "  quorvane-list --like https://example.org/scans/page007.png --last 120\n"
        "    writes .../page001.png to .../page120.png\n"
        "  quorvane-list 'https://h.example/ch[01-12]/ch[#1]_p[001-040].jpg'\n"
        "    pages 1 to 40 of chapters 1 to 12, the chapter in the folder and the name\n"
        "  quorvane-list --format=curl --name='[#1|%Y%m%d].pdf' \\\n"
        "      'https://h.example/daily/[2024-01-01..2024-12-31].pdf' | curl -K -\n"
        "    every day of 2024, saved as 20240101.pdf to 20241231.pdf\n"
        "  quorvane-list --like https://example.org/scans/page007.png --last=auto --check\n"
        "    writes the pages that exist, up to the last one\n"
        "  quorvane-list --count 'https://h.example/scan/ch[1-3]/p[001-].png'\n"
        "    how many pages chapters 1 to 3 have together, asking the server\n"
        "\n"
        "Exit status: 0 when the list (or its count) is written, 1 when it cannot be\n"
        "written or an address could not be judged, 2 for a usage error, a pattern\n"
        "that cannot be read or a number that does not convert.\n";
    // clang-format on
}

} // namespace quorvane::cli
