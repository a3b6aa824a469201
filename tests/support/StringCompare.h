// QCOMPARE of std::string shows the texts when they differ.
#pragma once

#include <QByteArray>
#include <QTest>

#include <string>

namespace QTest {
template <>
inline char* toString(const std::string& text)
{
    return toString(QByteArray::fromStdString(text));
}
} // namespace QTest
