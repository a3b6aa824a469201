// The AddressChecker of net/Checker.h, through libcurl's multi interface.
// Built into the network module only (and the tests of this layer): the
// program itself reaches it through net/Loader.h.
#pragma once

#include <memory>
#include <string_view>

#include "net/Checker.h"

namespace quorvane::net {

/// Whether the file name of `address` (its last path segment, without query
/// and fragment) ends in the extension of a picture, video, audio or archive
/// file, of any case.
bool NamesMediaFile(std::string_view address);

class HttpChecker final : public AddressChecker {
public:
    /// Throws std::runtime_error when libcurl cannot be set up.
    explicit HttpChecker(CheckSettings settings);
    ~HttpChecker() override;
    HttpChecker(const HttpChecker&) = delete;
    HttpChecker& operator=(const HttpChecker&) = delete;

    void Add(std::uint64_t tag, std::string address) override;
    std::size_t Pending() const override;
    std::vector<std::pair<std::uint64_t, Answer>> Collect() override;
    std::uint64_t Requests() const override;
    void OnPause(std::function<void(const Pause&)> listener) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace quorvane::net
