#include "net/Loader.h"

#include <dlfcn.h>
#include <filesystem>
#include <limits.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/auxv.h>
#include <unistd.h>

#include "net/Module.h"

#ifndef QUORVANE_NET_MODULE_FOLDER
#error "QUORVANE_NET_MODULE_FOLDER must give the module's folder relative to the executable's"
#endif

namespace quorvane::net {

namespace {

// The folder of the running executable, links resolved: from /proc, or
// where /proc is not mounted, from the name it was started by.
std::string ExecutableFolder()
{
    std::string path(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length > 0 && static_cast<std::size_t>(length) < path.size()) {
        path.resize(static_cast<std::size_t>(length));
    } else {
        // The kernel hands the name the program was started by as an address.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
        char* resolved = started == nullptr ? nullptr : realpath(started, nullptr);
        if (resolved == nullptr) return {};
        path = resolved;
        free(resolved);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LoadError()
{
    const char* error = dlerror();
    return error != nullptr ? error : "unknown error";
}

// Opens the module once; what it exports stays valid for the whole run.
OpenCheckerFunction OpenModule()
{
    static OpenCheckerFunction open = nullptr;
    if (open != nullptr) return open;
    const std::string path = ModulePath();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) throw std::runtime_error("cannot ask the server: " + LoadError());
    void* symbol = dlsym(module, kOpenCheckerSymbol);
    if (symbol == nullptr) {
        const std::string error = LoadError();
        dlclose(module);
        throw std::runtime_error("cannot ask the server: " + error);
    }
    open = reinterpret_cast<OpenCheckerFunction>(symbol);
    return open;
}

} // namespace

std::string ModulePath()
{
    const std::string folder = ExecutableFolder();
    if (folder.empty())
        throw std::runtime_error("cannot ask the server: the program cannot find its own folder");
    return (std::filesystem::path(folder) / QUORVANE_NET_MODULE_FOLDER / kModuleFileName).lexically_normal();
}

std::unique_ptr<AddressChecker> OpenAddressChecker(const CheckSettings& settings)
{
    return std::unique_ptr<AddressChecker>(OpenModule()(settings));
}

} // namespace quorvane::net
