#pragma once

// How the format readers turn a cell's value into the one text every format gives (see WorkbookReader).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zantor::workbook {

// A finite number as text: whole numbers as decimal digits, others in shortest round-trip form.
std::string NumberText(double value);
inline std::string BoolText(bool value) {
    return value ? "True" : "False";
}

// What a number format shows of a number: the number itself, a date (and time of day), or a time.
enum class NumberShape { Number, Date, Time };

// The shape of a number format code such as "yyyy-mm-dd", "h:mm AM/PM" or "#,##0.00".
NumberShape ShapeOfFormatCode(std::string_view code);
// The shape of a built-in format of Excel's (numFmtId and BIFF's ifmt alike) that no code redefines.
NumberShape ShapeOfBuiltInFormat(std::uint32_t id);

// A spreadsheet's serial date (days since 1899-12-30, or since 1904-01-01 in the 1904 date system)
// as its cell text under the shape; a serial outside years 1900 to 9999 reads as a plain number.
std::string SerialText(double serial, NumberShape shape, bool date1904);

// "YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" when there is a time of day (seconds rounded).
std::string DateText(std::int64_t year, unsigned month, unsigned day, double secondsOfDay);
// "HH:MM:SS" of a duration, the hours counted past 24.
std::string TimeText(double seconds);

// An ISO 8601 date or date-time as OpenDocument and .xlsx write them ("2024-03-05",
// "2024-03-05T10:30:00.5", a zone suffix ignored) as its cell text; nullopt when it is none.
std::optional<std::string> IsoDateText(std::string_view text);
// An ISO 8601 duration as OpenDocument writes times ("PT10H30M00S", "-PT1H") as its cell text.
std::optional<std::string> IsoDurationText(std::string_view text);

// The text a BIFF error code stands for ("#N/A" for 0x2A); nullopt for a code that is none.
std::optional<std::string> ErrorCodeText(std::uint8_t code);

} // namespace zantor::workbook
