// Which addresses name a file that is never an HTML page: a 2xx HTML page
// in their place is missing.

#include <gtest/gtest.h>

#include "net/HttpChecker.h"

namespace {

TEST(MediaFile, IsKnownByTheExtensionOfTheFileName)
{
    using quorvane::net::NamesMediaFile;
    for (const char* yes : {"http://h/a/img1_qtr.jpg", "http://h/a/IMG1.JPEG", "http://h/p.png?w=800",
                            "http://h/p.webp#top", "https://h/v/clip007.mp4", "http://h/t07.mp3",
                            "http://h/a.m4a", "http://h/b.FLAC", "http://h/scans.zip", "http://h/x.tar.gz",
                            "http://h/y.7z", "http://h/c.cbz", "http://h/p.avif?x=1.html"})
        EXPECT_TRUE(NamesMediaFile(yes)) << yes;
    for (const char* no : {"http://h/page.html", "http://h/view.php?id=1.jpg", "http://h/a/",
                           "http://h/img.jpg/", "http://h/doc.pdf", "http://h/readme", "http://example.com",
                           "http://h/a.jpg.html", "http://h/#x.png", ""})
        EXPECT_FALSE(NamesMediaFile(no)) << no;
}

} // namespace
