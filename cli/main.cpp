// quorvane-list: the window's list on standard output or in a file, for
// scripts and pipelines (quorvane-list --last 50 | wget -i -). The same
// conversions, padding rule and lines as the window; the defaults are the
// window's stored defaults.

#include <cxxopts.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "Conversions.h"
#include "FieldDefaults.h"
#include "FixedHooks.h"
#include "GenerationRequest.h"
#include "Messages.h"
#include "OutputFile.h"
#include "UrlListBuilder.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

cxxopts::Options MakeOptions()
{
    namespace defaults = quorvane::defaults;
    cxxopts::Options options("quorvane-list",
                             "Writes a numbered list of web addresses, one per line:\n"
                             "  base address + prefix + number (optionally padded) + suffix\n"
                             "for every number from --first to --last.");
    options.custom_help("[OPTION]...");
    // clang-format off
    options.add_options()
        ("base", "base address", cxxopts::value<std::string>()->default_value(defaults::kBaseAddress), "TEXT")
        ("prefix", "file-name prefix", cxxopts::value<std::string>()->default_value(defaults::kFilePrefix), "TEXT")
        ("first", "first number", cxxopts::value<std::string>()->default_value(defaults::kFirstNumber), "NUMBER")
        ("last", "last number", cxxopts::value<std::string>()->default_value(defaults::kLastNumber), "NUMBER")
        ("suffix", "file-name suffix", cxxopts::value<std::string>()->default_value(defaults::kSuffix), "TEXT")
        ("pad", "widen numbers: put (pad width - length + 1) copies of the pad text in "
                "front of every number not longer than the pad width")
        ("pad-text", "pad text", cxxopts::value<std::string>()->default_value(defaults::kPadText), "TEXT")
        ("pad-width", "pad width", cxxopts::value<std::string>()->default_value(defaults::kPadWidth), "NUMBER")
        ("o,output", "write to FILE (replaced only when the whole list is written)", cxxopts::value<std::string>(), "FILE")
        ("lf", "end lines with LF instead of CR LF")
        ("h,help", "show this help and exit")
        ("version", "show the version and exit");
    // clang-format on
    return options;
}

int Fail(int status, const std::string& message)
{
    std::cerr << "quorvane-list: " << message << '\n';
    return status;
}

template <class Writer>
void WriteList(const quorvane::GenerationRequest& request, const quorvane::FixedHooks& hooks, Writer& writer,
               std::string_view lineEnd)
{
    quorvane::GenerateLines(request, hooks, writer, lineEnd);
    writer.Flush();
}

int Run(int argc, char** argv)
{
    cxxopts::Options options = MakeOptions();
    cxxopts::ParseResult args;
    try {
        args = options.parse(argc, argv);
    } catch (const cxxopts::exceptions::exception& e) {
        return Fail(kExitUsage, std::string(e.what()) + "\nTry 'quorvane-list --help'.");
    }
    if (!args.unmatched().empty())
        return Fail(kExitUsage, "unexpected argument '" + args.unmatched().front() +
                                    "'\nTry 'quorvane-list --help'.");
    if (args.count("help") || args.count("version")) {
        std::cout << (args.count("help") ? options.help() : std::string("quorvane-list 1.0\n")) << std::flush;
        return std::cout ? 0 : Fail(kExitFailure, "cannot write standard output");
    }

    quorvane::GenerationRequest request;
    try {
        request = quorvane::MakeRequest(args["base"].as<std::string>(), args["prefix"].as<std::string>(),
                                        args["pad-width"].as<std::string>(), args["first"].as<std::string>(),
                                        args["last"].as<std::string>());
    } catch (const quorvane::ConvertError& e) {
        return Fail(kExitUsage, quorvane::WithFullStop(e.what()));
    }
    const quorvane::FixedHooks hooks(args.count("pad") > 0, args["pad-text"].as<std::string>(),
                           args["suffix"].as<std::string>());
    const std::string_view lineEnd = args.count("lf") ? std::string_view("\n") : quorvane::kCrLf;

    quorvane::cli::InstallInterruptCleanup();
    try {
        if (args.count("output")) {
            quorvane::cli::ReplacingFile file(args["output"].as<std::string>());
            auto writer = std::make_unique<quorvane::cli::FdWriter>(file.Fd(), file.Path());
            WriteList(request, hooks, *writer, lineEnd);
            file.Commit();
        } else {
            auto writer = std::make_unique<quorvane::cli::FdWriter>(1, "standard output");
            WriteList(request, hooks, *writer, lineEnd);
        }
    } catch (const quorvane::cli::OutputError& e) {
        return Fail(kExitFailure, e.what());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail(kExitFailure, "Out of memory.");
    }
}
