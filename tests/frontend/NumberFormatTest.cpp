/*
 * Table-driven checks of the number formatters: digit counting by magnitude, fixed-width text with
 * space or zero fill and an optional plus sign, and times shown as minutes:seconds.hundredths.
 */
#include <gtest/gtest.h>

#include <climits>

#include "records/NumberFormat.h"

namespace {

TEST(CountDigits, CountsTheMagnitudeUpToTen)
{
    // INT_MIN must count 10 digits even though its magnitude cannot be negated within int32_t.
    const struct {
        int32_t value;
        int digits;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {-10, 2}, {99999, 5}, {1000000000, 10},
                 {INT_MAX, 10}, {INT_MIN, 10}, {-7, 1}};
    for (const auto& c : cases) EXPECT_EQ(CountDigits(c.value), c.digits) << c.value;
}

TEST(FormatFixedNumber, WidthFillAndSigns)
{
    // The sign goes before the fill, so -5 at width 3 without zero fill becomes "-  5". Width
    // counts only digits and never truncates: 12345 at width 2 stays whole.
    const struct {
        int32_t value, width, zeroFill, plus;
        const char* want;
    } cases[] = {
        {5, 3, 0, 0, "  5"},
        {5, 3, 1, 0, "005"},
        {5, 3, 1, 1, "+005"},
        {-5, 3, 1, 0, "-005"},
        {-5, 3, 0, 0, "-  5"},
        {0, 3, 0, 0, "  0"},
        {0, 0, 0, 1, "+0"},
        {12345, 2, 1, 0, "12345"},
        {12345, 0, 0, 0, "12345"},
        {1, 2, 1, 0, "01"},
        {98, 2, 1, 0, "98"},
        {INT_MIN, 0, 1, 0, "-2147483648"},
        {7, 12, 1, 0, "000000000007"},
    };
    for (const auto& c : cases) {
        // out starts non-empty, so each case also shows that the call replaces the text instead of
        // appending to it.
        std::string out = "old";
        FormatFixedNumber(out, c.value, c.width, c.zeroFill, c.plus);
        EXPECT_EQ(out, c.want) << c.value << " width " << c.width;
    }
}

TEST(FormatTime, MinutesSecondsHundredths)
{
    // Minutes are not capped at two digits: 600000 hundredths is 100:00.00.
    const struct {
        int32_t hundredths;
        const char* want;
    } cases[] = {
        {0, "00:00.00"},
        {12345, "02:03.45"},
        {100 * 60 * 100, "100:00.00"},
        {5999, "00:59.99"},
        {6000, "01:00.00"},
        {359999, "59:59.99"},
    };
    for (const auto& c : cases) {
        std::string out;
        FormatTime(out, c.hundredths);
        EXPECT_EQ(out, c.want) << c.hundredths;
    }
}

}  // namespace
