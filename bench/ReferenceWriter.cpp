// The least a program can do to write a numbered list: one line template
// whose digits are stepped up in place, copied into a 1 MiB block that is
// written whenever it is full. quorvane-list is measured against it.
//
//   reference_writer COUNT [BEFORE AFTER DIGITS]
//
// writes the lines BEFORE + n + AFTER + CR LF for n = 1..COUNT, n written
// with at least DIGITS digits (leading zeros). The defaults give the lines of
// a bare quorvane-list: BEFORE http://www.example.com/pic/gallery1/img,
// AFTER _qtr.jpg, DIGITS 1.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kBlock = 1 << 20;
char g_block[kBlock];
std::size_t g_used = 0;

void WriteBlock()
{
    for (std::size_t done = 0; done < g_used;) {
        const ssize_t n = write(1, g_block + done, g_used - done);
        if (n < 0) {
            std::perror("write");
            std::exit(1);
        }
        done += static_cast<std::size_t>(n);
    }
    g_used = 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: reference_writer COUNT [BEFORE AFTER DIGITS]\n");
        return 2;
    }
    const unsigned long long count = std::strtoull(argv[1], nullptr, 10);
    const std::string before = argc == 5 ? argv[2] : "http://www.example.com/pic/gallery1/img";
    const std::string after = std::string(argc == 5 ? argv[3] : "_qtr.jpg") + "\r\n";
    const std::size_t digits = argc == 5 ? std::strtoul(argv[4], nullptr, 10) : 1;

    // The template for 1, with room for the digits that carries add.
    std::string line = before + std::string(digits > 0 ? digits - 1 : 0, '0') + "1" + after;
    std::size_t first = before.size();             // first digit
    std::size_t last = line.size() - after.size(); // one past the last digit

    for (unsigned long long n = 0; n < count; ++n) {
        if (kBlock - g_used < line.size()) WriteBlock();
        // A block of lines, no C string: nothing to terminate.
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
        std::memcpy(g_block + g_used, line.data(), line.size());
        g_used += line.size();

        std::size_t i = last;
        while (i > first && line[i - 1] == '9') line[--i] = '0';
        if (i > first) {
            ++line[i - 1];
        } else {
            line.insert(first, 1, '1');
            ++last;
        }
    }
    WriteBlock();
    return 0;
}
