// The caller's side of a build: three questions asked for every line, because
// the window lets the user change those fields while a run goes on, and the
// after-line hook in which the caller shows progress and may ask to stop.
#pragma once

#include <cstdint>
#include <string>

namespace quorvane {

class GenerationHooks {
public:
    virtual ~GenerationHooks() = default;

    /// Asked once per line, first.
    virtual bool PaddingOn() = 0;
    /// Asked once for a line that is padded, never for one that is not.
    virtual std::string PadText() = 0;
    /// Asked once per line, after the padding step.
    virtual std::string Suffix() = 0;
    /// Called once per line, after the line has been appended.
    virtual void AfterLine(std::int32_t number) = 0;
    /// Asked once per line, right after AfterLine; yes ends the build.
    virtual bool ShouldStop() = 0;
};

} // namespace quorvane
