/*
 * Turns the start-of-run texts into a request. Each conversion is its own statement, so the order
 * is fixed and decides which of several bad number texts is reported.
 */
#include "core/GenerationRequest.h"

#include "core/Conversions.h"

namespace quorvane {

GenerationRequest MakeRequest(std::string_view baseAddress, std::string_view filePrefix,
                              std::string_view padWidth, std::string_view firstNumber,
                              std::string_view lastNumber)
{
    GenerationRequest request;
    request.BaseAddress = baseAddress;
    request.FilePrefix = filePrefix;
    request.PadWidth = StrToInt(padWidth);
    request.FirstNumber = StrToInt(firstNumber);
    request.LastNumber = StrToInt(lastNumber);
    return request;
}

} // namespace quorvane
