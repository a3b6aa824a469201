// Paths of the running program's own files. Paths are 8-bit text in the
// system's encoding, bytes as the file system takes them; the folder
// separator is "/" (in UTF-8 that byte never occurs inside a multi-byte
// character, so every "/" found is a separator).
#pragma once

#include <string>

namespace platform {

/// The folder part of `path`: everything before its last "/". The root keeps
/// its "/": "/opt/quorvane/quorvane" gives "/opt/quorvane", "/quorvane"
/// gives "/". A path without any "/" gives the empty text.
std::string ExtractFileDir(const std::string& path);

/// True when an entry exists at `path` and is not a folder; symbolic links
/// are followed, so a link to a file counts and a dangling link does not.
bool FileExists(const std::string& path);

/// Where the manual of the program at `exeName` lies: "readme.txt" in the
/// executable's folder, joined with one "/" (no doubled "/" in the root).
std::string ManualPath(const std::string& exeName);

} // namespace platform
