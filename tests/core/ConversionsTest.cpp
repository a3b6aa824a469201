#include <gtest/gtest.h>

#include "Conversions.h"

TEST(StrToInt, Smoke) { EXPECT_EQ(quorvane::StrToInt(" 12"), 12); }
