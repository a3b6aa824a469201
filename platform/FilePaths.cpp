#include "platform/FilePaths.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string ExtractFileDir(const std::string& path)
{
    const auto last = path.rfind('/');
    if (last == std::string::npos) return {};
    // Drop the final "/" unless nothing but another "/" stands before it,
    // which keeps the root ("/") a folder of its own.
    if (last > 0 && path[last - 1] != '/') return path.substr(0, last);
    return path.substr(0, last + 1);
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string ManualPath(const std::string& exeName)
{
    std::string folder = ExtractFileDir(exeName);
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + "readme.txt";
}

} // namespace platform
