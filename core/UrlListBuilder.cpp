/*
 * Gathers the output of GenerateLines in a local sink and moves it out.
 */
#include "core/UrlListBuilder.h"

namespace quorvane {

std::string UrlListBuilder::Build(const GenerationRequest& request, GenerationHooks& hooks)
{
    StringSink sink;
    GenerateLines(request, hooks, sink);
    return sink.Take();
}

} // namespace quorvane
