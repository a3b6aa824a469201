// Files as the tests make, read and list them.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace testing_support {

/// The bytes of the file at `path`, or "(unreadable)" when it cannot be read.
std::string ReadFile(const QString& path);

/// Makes the file at `path` hold exactly `bytes`; false when it could not.
[[nodiscard]] bool WriteFile(const QString& path, std::string_view bytes);

/// The names in `folder`, hidden ones included, sorted by name.
QStringList Entries(const QString& folder);

} // namespace testing_support
