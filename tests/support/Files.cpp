/*
 * Reads, writes and lists the tests' files through Qt, reporting failure in the return value.
 */
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>

namespace testing_support {

std::string ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
    return file.readAll().toStdString();
}

bool WriteFile(const QString& path, std::string_view bytes)
{
    QFile file(path);
    const auto size = static_cast<qint64>(bytes.size());
    // QFile buffers what it is given, so a full disk may show only at the flush, after write() has
    // accepted every byte.
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), size) == size && file.flush();
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace testing_support
