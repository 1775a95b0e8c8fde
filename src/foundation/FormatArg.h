#pragma once
// The typed arguments of the printf-style formatter, apart from the formatter itself: the many
// headers that only pass arguments on need this much, not the formatter's settings and functions.

#include <QChar>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace kvw {

// One typed format argument. The kind is kept so that a directive meeting an argument it cannot take
// is reported instead of printing garbage.
class FormatArg
{
public:
    enum class Kind
    {
        Integer,
        Int64,
        Float,
        Text,
        Char,
        Boolean,
        Pointer
    };

    // Integers of up to 32 bits become Integer; unsigned 32-bit values and 64-bit values become Int64
    // (so that 4000000000u prints as itself under %d).
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, char16_t>) FormatArg(T value) // NOLINT(google-explicit-constructor)
    {
        if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>))
            value_ = static_cast<std::int32_t>(value);
        else
            value_ = static_cast<std::int64_t>(value); // 64-bit unsigned keeps its bits
    }
    template <typename E>
    requires std::is_enum_v<E> FormatArg(E value)
        : FormatArg(static_cast<std::underlying_type_t<E>>(value)) // NOLINT
    {
    }
    FormatArg(double value) : value_(value) {}                                   // NOLINT
    FormatArg(float value) : value_(static_cast<double>(value)) {}               // NOLINT
    FormatArg(const QString& value) : value_(value) {}                           // NOLINT
    FormatArg(const char* utf8) : value_(QString::fromUtf8(utf8)) {}             // NOLINT
    FormatArg(const std::string& utf8) : value_(QString::fromStdString(utf8)) {} // NOLINT
    FormatArg(QChar value) : value_(value) {}                                    // NOLINT
    FormatArg(char value) : value_(QChar::fromLatin1(value)) {}                  // NOLINT
    FormatArg(char16_t value) : value_(QChar(value)) {}                          // NOLINT
    FormatArg(QStringView value) : value_(value.toString()) {}                   // NOLINT
    FormatArg(bool value) : value_(value) {}                                     // NOLINT
    FormatArg(const void* value) : value_(value) {}                              // NOLINT
    FormatArg(std::nullptr_t) : value_(static_cast<const void*>(nullptr)) {}     // NOLINT

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    std::int32_t toInteger() const { return std::get<std::int32_t>(value_); }
    std::int64_t toInt64() const { return std::get<std::int64_t>(value_); }
    double toFloat() const { return std::get<double>(value_); }
    const QString& toText() const { return std::get<QString>(value_); }
    QChar toChar() const { return std::get<QChar>(value_); }
    bool toBoolean() const { return std::get<bool>(value_); }
    const void* toPointer() const { return std::get<const void*>(value_); }

private:
    // The order follows Kind.
    std::variant<std::int32_t, std::int64_t, double, QString, QChar, bool, const void*> value_;
};

using FormatArgs = std::vector<FormatArg>;

} // namespace kvw
