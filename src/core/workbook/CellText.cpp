/*
 * Formats spreadsheet cell values as display text. A format code or built-in format id is
 * classified as number, date or time, and SerialText uses that shape to show a serial day count as
 * a plain number, an elapsed time, or a calendar date counted from the 1900 or 1904 epoch.
 * IsoDateText and IsoDurationText validate ISO-style text with small parsers that consume a
 * string_view from the front. Date and time results all end in DateText or TimeText, which share
 * the day-count conversions.
 */
#include "workbook/CellText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zantor::workbook {

namespace {

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March so that the leap day ends the year, which puts January and
    // February in the previous year; eras are 400-year cycles of 146097 days, and the floor
    // division keeps negative years right. Check: 1970-01-01 gives era 4, year of era 369, day of
    // year 306 and day of era 135080, and 4*146097+135080-719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// This is the inverse of DaysFromCivil: 0 gives 1970-01-01. The day count is shifted to
// March-based years, split into era, year of era and day of year, and then into month and day.
Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// kDays is indexed by month, so month must be 1 to 12; IsoDateText checks that earlier in the same
// condition, before the call.
unsigned DaysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years divisible by 100 but not by 400 are not leap years, so February 29th of such a year is
    // rejected.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the text is lowered, so start must already be lowercase.
bool StartsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (Lower(text[i]) != start[i]) return false;
    return true;
}

// Reads exactly `digits` decimal digits (or at least that many when `digits` is negative).
bool Digits(std::string_view& text, int digits, std::int64_t& value) {
    std::size_t n = 0;
    value = 0;
    const std::size_t want = static_cast<std::size_t>(digits < 0 ? -digits : digits);
    // At most 12 digits are read, keeping value far inside int64. With digits -4, "12345-" reads
    // 12345 and stops at the dash; with 2, "123" reads 12 and leaves "3".
    while (n < text.size() && text[n] >= '0' && text[n] <= '9' && (digits < 0 || n < want) && n < 12)
        value = value * 10 + (text[n++] - '0');
    // Too few digits fail and leave text unconsumed.
    if (n < want) return false;
    text.remove_prefix(n);
    return true;
}

bool Take(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// A decimal number with an optional fraction: "30", "00.5".
bool DecimalNumber(std::string_view& text, double& value) {
    std::size_t n = 0;
    // Digits and dots are gathered first and from_chars must use all of them, so "1.2.3" and "."
    // fail while "00.5" gives 0.5.
    while (n < text.size() && ((text[n] >= '0' && text[n] <= '9') || text[n] == '.'))
        ++n;
    if (n == 0) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + n, value);
    if (ec != std::errc() || end != text.data() + n || !std::isfinite(value)) return false;
    text.remove_prefix(n);
    return true;
}

} // namespace

std::string NumberText(double value) {
    // The fixed form of the largest double has 309 digits.
    char text[400];
    std::to_chars_result end;
    // Whole values use fixed notation, so 1e20 prints every digit instead of an exponent; other
    // values take the shortest form that reads back the same, such as 2.5.
    if (value == std::trunc(value)) {
        if (value == 0) value = 0; // no "-0"
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    } else {
        end = std::to_chars(text, text + sizeof text, value);
    }
    return std::string(text, end.ptr);
}

NumberShape ShapeOfFormatCode(std::string_view code) {
    bool date = false, time = false, month = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = Lower(code[i]);
        // Quoted literal text is skipped up to its closing quote, or to the end of the code when
        // unclosed.
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            i = close == std::string_view::npos ? code.size() : close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i; // the next character stands for itself or for its width
        } else if (c == '[') {
            // [h], [mm], [ss] are elapsed times; colours, conditions and locales say nothing of the shape.
            const std::size_t close = code.find(']', i + 1);
            const std::string_view inside =
                code.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
            // Only brackets holding nothing but h, m and s letters mark a time; a bracket such as
            // [Red] is just skipped.
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) time = true;
            i = close == std::string_view::npos ? code.size() : close;
        } else if (StartsWithNoCase(code.substr(i), "am/pm")) {
            // am/pm and a/p mark a time, and i moves past the rest of the marker.
            time = true;
            i += 4;
        } else if (StartsWithNoCase(code.substr(i), "a/p")) {
            time = true;
            i += 2;
        } else if (c == 'y' || c == 'd') {
            date = true;
        } else if (c == 'h' || c == 's') {
            time = true;
        } else if (c == 'm') {
            month = true; // minutes beside hours or seconds, else months
        }
    }
    // An m is decided only after the whole code is read: "mm:ss" is a time and "mmm" a date, while
    // "yyyy-mm-dd hh:mm" is a date because date wins over time.
    if (month && !time) date = true;
    return date ? NumberShape::Date : time ? NumberShape::Time : NumberShape::Number;
}

NumberShape ShapeOfBuiltInFormat(std::uint32_t id) {
    // Ids in neither list, custom ones included, are numbers.
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58))
        return NumberShape::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47)) return NumberShape::Time;
    return NumberShape::Number;
}

std::string DateText(std::int64_t year, unsigned month, unsigned day, double secondsOfDay) {
    std::int64_t days = DaysFromCivil(year, month, day);
    // Seconds are rounded and whole days carried before printing, so 86399.6 seconds becomes the
    // next day with no time part.
    auto seconds = static_cast<std::int64_t>(std::llround(secondsOfDay));
    days += seconds / 86400;
    seconds %= 86400;
    const Civil civil = CivilFromDays(days);
    char text[64];
    int n = std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(civil.year),
                          civil.month, civil.day);
    // A time is appended only when it is nonzero, so midnight prints the date alone.
    if (seconds != 0)
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), " %02d:%02d:%02d",
                           static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                           static_cast<int>(seconds % 60));
    return std::string(text, static_cast<std::size_t>(n));
}

std::string TimeText(double seconds) {
    const bool negative = seconds < 0;
    // Rounding the magnitude shows the sign once: 3725.4 gives "01:02:05", and -0.4 rounds to 0
    // and prints "00:00:00" without a minus. Hours are not wrapped at 24.
    const auto whole = static_cast<long long>(std::llround(std::fabs(seconds)));
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld", negative && whole ? "-" : "",
                                whole / 3600, whole / 60 % 60, whole % 60);
    return std::string(text, static_cast<std::size_t>(n));
}

std::string SerialText(double serial, NumberShape shape, bool date1904) {
    // Non-finite serials and the number shape skip the calendar entirely.
    if (!std::isfinite(serial) || shape == NumberShape::Number) return NumberText(serial);
    if (shape == NumberShape::Time) {
        // About 27 000 years of hours; beyond that it is no time anybody means.
        if (std::fabs(serial) >= 1e7) return NumberText(serial);
        // A time serial counts days: 0.25 gives 21600 seconds, "06:00:00", and 1.5 gives
        // "36:00:00".
        return TimeText(serial * 86400);
    }
    const double whole = std::floor(serial);
    // Bounding the day count keeps the int64 conversion and the day arithmetic in range before the
    // year check.
    if (whole < -1e7 || whole > 1e7) return NumberText(serial);
    // Serial 0 is the epoch day, so in the 1900 system 1.5 gives "1899-12-31 12:00:00".
    const std::int64_t epoch = date1904 ? DaysFromCivil(1904, 1, 1) : DaysFromCivil(1899, 12, 30);
    const Civil civil = CivilFromDays(epoch + static_cast<std::int64_t>(whole));
    // Only years 1 to 9999 print as dates; others show as the number.
    if (civil.year < 1 || civil.year > 9999) return NumberText(serial);
    return DateText(civil.year, civil.month, civil.day, (serial - whole) * 86400);
}

std::optional<std::string> IsoDateText(std::string_view text) {
    std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    // The year takes four or more digits, and month and day exactly two each.
    if (!Digits(text, -4, year) || !Take(text, '-') || !Digits(text, 2, month) || !Take(text, '-') ||
        !Digits(text, 2, day))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, static_cast<unsigned>(month)) ||
        year < 1 || year > 9999)
        return std::nullopt;
    if (Take(text, 'T')) {
        if (!Digits(text, 2, hour) || !Take(text, ':') || !Digits(text, 2, minute)) return std::nullopt;
        if (Take(text, ':') && !DecimalNumber(text, second)) return std::nullopt;
        // Hour 24 is accepted and carries into the next day through DateText, and a seconds
        // fraction is rounded there.
        if (hour > 24 || minute > 59 || second >= 61) return std::nullopt;
    }
    // A zone says where the time was written, not which day the cell shows.
    if (!text.empty() && text != "Z") {
        std::int64_t zoneHour = 0, zoneMinute = 0;
        // The zone must be +hh:mm or -hh:mm and end the text; it is checked but never applied.
        if (!(Take(text, '+') || Take(text, '-')) || !Digits(text, 2, zoneHour) || !Take(text, ':') ||
            !Digits(text, 2, zoneMinute) || !text.empty())
            return std::nullopt;
    }
    // "T10:30:15" gives 37815 seconds, printed as " 10:30:15" after the date.
    return DateText(year, static_cast<unsigned>(month), static_cast<unsigned>(day),
                    static_cast<double>(hour * 3600 + minute * 60) + second);
}

std::optional<std::string> IsoDurationText(std::string_view text) {
    // A leading minus negates the total.
    const bool negative = Take(text, '-');
    if (!Take(text, 'P')) return std::nullopt;
    double seconds = 0;
    bool any = false, inTime = false;
    while (!text.empty()) {
        // Only one T is taken. Before it only D is accepted, after it only H, M and S, so years,
        // months and weeks are refused anywhere.
        if (!inTime && Take(text, 'T')) {
            inTime = true;
            continue;
        }
        double value = 0;
        // Every part needs a unit letter after its number, and parts above 1e12 are refused before
        // they are multiplied.
        if (!DecimalNumber(text, value) || text.empty() || value > 1e12) return std::nullopt;
        const char unit = text.front();
        text.remove_prefix(1);
        if (!inTime && unit == 'D')
            seconds += value * 86400;
        else if (inTime && unit == 'H')
            seconds += value * 3600;
        else if (inTime && unit == 'M')
            seconds += value * 60;
        else if (inTime && unit == 'S')
            seconds += value;
        else
            return std::nullopt;
        any = true;
    }
    // An empty "P" or "PT" has no part and fails. "P1DT2H30M" sums 86400+7200+1800 = 95400
    // seconds, shown as "26:30:00".
    if (!any) return std::nullopt;
    return TimeText(negative ? -seconds : seconds);
}

// Maps a one-byte error code to its display text; an unlisted code gives no value.
std::optional<std::string> ErrorCodeText(std::uint8_t code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    case 0x2B:
        return "#GETTING_DATA";
    default:
        return std::nullopt;
    }
}

} // namespace zantor::workbook
