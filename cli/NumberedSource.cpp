/*
 * Serves the list of consecutive numbers between the two bounds of a GenerationRequest. When an
 * end is open, FindEnds asks the server and either writes the found number into that request or
 * marks the list empty; Entries, PutAll and Count read this state, so they belong after it.
 * Checked lists are walked address by address through NumberedEntries, while unchecked ones are
 * generated or counted in one go.
 */
#include "cli/NumberedSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/CheckedRun.h"
#include "cli/FdWriter.h"
#include "core/FixedHooks.h"
#include "core/UrlListBuilder.h"

namespace quorvane::cli {

namespace {

// The lines of the options or --like, one number at a time, each made by the
// loop that makes the plain list.
class NumberedEntries final : public EntrySource {
public:
    // The request is copied, but the hooks and the line end are only referred to, so the list that
    // owns them must outlive this object.
    NumberedEntries(const GenerationRequest& request, const FixedHooks& hooks, std::string_view lineEnd)
        : request_(request), hooks_(hooks), lineEnd_(lineEnd), next_(request.FirstNumber)
    {
    }

    std::string AddressOf(std::int64_t number) const
    {
        // First and last are set to the same number, and the empty line end leaves the bare
        // address. The bounds of request_ play no part, so a number outside them works too; it
        // must fit in 32 bits.
        GenerationRequest one = request_;
        one.FirstNumber = one.LastNumber = static_cast<std::int32_t>(number);
        StringSink sink;
        GenerateLines(one, hooks_, sink, "");
        return sink.Take();
    }

    // The address of a number ten times past the highest there may be.
    std::string OutsiderAddress() const
    {
        // The request's 32-bit numbers cannot hold this one, so the text is edited instead: with
        // the suffix ".jpg", "2147483647.jpg" becomes "21474836470.jpg". This relies on the
        // address ending in the number followed by the suffix.
        const std::string address = AddressOf(INT32_MAX);
        const std::size_t suffix = hooks_.Suffix().size();
        return address.substr(0, address.size() - suffix) + "0" + address.substr(address.size() - suffix);
    }

    bool Next(ListEntry& entry) override
    {
        if (next_ > request_.LastNumber) return false;
        entry.address = AddressOf(next_++);
        entry.text = entry.address;
        entry.text += lineEnd_;
        return true;
    }

    std::optional<std::uint64_t> Count() const override
    {
        if (request_.LastNumber < request_.FirstNumber) return 0;
        // Computed in 64 bits, as the range from -2147483648 to 2147483647 has 4294967296 numbers.
        // Both ends count: 5 to 9 gives 5.
        return static_cast<std::uint64_t>(std::int64_t{request_.LastNumber} - request_.FirstNumber + 1);
    }

private:
    GenerationRequest request_;
    const FixedHooks& hooks_;
    std::string_view lineEnd_;
    // Wider than the request's numbers, so that it can step past a last number of 2147483647 and
    // end the walk instead of overflowing.
    std::int64_t next_;
};

// The list of the options or --like.
class NumberedList final : public ListSource {
public:
    explicit NumberedList(const Invocation& invocation)
        : findLast_(invocation.network.findLast), firstSearchedFrom_(invocation.firstSearchedFrom),
          request_(invocation.request), hooks_(invocation.paddingOn, invocation.padText, invocation.suffix),
          lineEnd_(invocation.lineFeeds ? "\n" : "\r\n")
    {
    }

    bool HasEndsToFind() const override { return findLast_ || firstSearchedFrom_.has_value(); }

    ListOutcome FindEnds(CheckedRun& run) override
    {
        // Holds its own copy of the request, so the changes to request_ below do not reach it. The
        // lambdas of the series refer to it, and it lives until the searches are over.
        const NumberedEntries entries(request_, hooks_, lineEnd_);
        const auto number = [](std::int64_t n) { return std::to_string(n); };
        const NumberSeries series{[&entries](std::int64_t n) { return entries.AddressOf(n); }, number, number,
                                  [&entries] { return entries.OutsiderAddress(); }};
        try {
            // The start is searched for first, because the search for the last number may begin
            // from it.
            if (firstSearchedFrom_) {
                const std::int64_t from = *firstSearchedFrom_;
                // The numbers of a --like address are never negative.
                const std::optional<std::int64_t> first =
                    run.FindFirstNumber(series, from, from < 0 ? INT32_MIN : 0);
                if (!first) {
                    empty_ = true; // no address exists: an empty list
                    return ListOutcome::Complete;
                }
                request_.FirstNumber = static_cast<std::int32_t>(*first);
            }
            if (findLast_) {
                // From the number searched down from, where it exists: the
                // numbers below it are known to be in the series.
                const bool fromExists =
                    firstSearchedFrom_ && run.FoundToExist(entries.AddressOf(*firstSearchedFrom_));
                // Say the search down from 40 found 12 as the start. If 40 exists, the search up
                // begins at 40; if 40 is itself missing, it begins at 12.
                const std::optional<std::int64_t> last = run.FindLastNumber(
                    series, fromExists ? *firstSearchedFrom_ : request_.FirstNumber, INT32_MAX);
                if (!last) {
                    empty_ = true;
                    return ListOutcome::Complete;
                }
                request_.LastNumber = static_cast<std::int32_t>(*last);
            }
        } catch (const SeriesEndError& error) {
            // The start may already have been stored when the second search fails, so request_ can
            // be half updated; MakeList stops at NotMade and does not read it.
            run.Progress().Say(error.what());
            return ListOutcome::NotMade;
        }
        return ListOutcome::Complete;
    }

    bool FoundNone() const override { return empty_; }

    std::unique_ptr<EntrySource> Entries() const override
    {
        if (empty_) return std::make_unique<NoEntries>();
        // Each call gives a fresh walk from the first number, with the bounds as they are now.
        return std::make_unique<NumberedEntries>(request_, hooks_, lineEnd_);
    }

    void PutAll(FdWriter& writer) const override
    {
        if (!empty_) GenerateLines(request_, hooks_, writer, lineEnd_);
    }

    std::uint64_t Count() const override
    {
        if (empty_ || request_.LastNumber < request_.FirstNumber) return 0;
        // Must agree with NumberedEntries::Count, which does the same sum for the same bounds.
        return static_cast<std::uint64_t>(std::int64_t{request_.LastNumber} - request_.FirstNumber + 1);
    }

private:
    struct NoEntries final : EntrySource {
        bool Next(ListEntry&) override { return false; }
        std::optional<std::uint64_t> Count() const override { return 0; }
    };

    bool findLast_;
    std::optional<std::int32_t> firstSearchedFrom_;
    GenerationRequest request_;
    FixedHooks hooks_;
    std::string lineEnd_;
    // Set only by FindEnds. The request still holds a range when nothing was found, so the methods
    // that hand out or count entries test this first.
    bool empty_ = false;
};

} // namespace

std::unique_ptr<ListSource> NumberedSource(const Invocation& invocation)
{
    return std::make_unique<NumberedList>(invocation);
}

} // namespace quorvane::cli
