// The values of one run that are fixed when it starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

struct GenerationRequest {
    std::string BaseAddress;
    std::string FilePrefix;
    std::int32_t PadWidth = 0;
    std::int32_t FirstNumber = 0;
    std::int32_t LastNumber = 0;
};

/// Makes a request from the five start-of-run texts. The number texts are
/// converted with StrToInt in the order pad width, first, last; the first
/// ConvertError leaves unchanged and the texts after it are not looked at.
GenerationRequest MakeRequest(std::string_view baseAddress, std::string_view filePrefix,
                              std::string_view padWidth, std::string_view firstNumber,
                              std::string_view lastNumber);

} // namespace quorvane
