// The stored defaults of the window's input fields (the padding switch
// starts off). quorvane-list starts
// from the same values, so a bare `quorvane-list` prints what Start gives in
// a window nobody has touched.
#pragma once

namespace quorvane::defaults {

inline constexpr const char* kBaseAddress = "http://www.example.com/pic/gallery1/";
inline constexpr const char* kFilePrefix = "img";
inline constexpr const char* kFirstNumber = "1";
inline constexpr const char* kLastNumber = "200";
inline constexpr const char* kSuffix = "_qtr.jpg";
inline constexpr const char* kPadText = "0";
inline constexpr const char* kPadWidth = "5";

} // namespace quorvane::defaults
