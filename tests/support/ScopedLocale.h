#pragma once

#include <QLocale>

#include <clocale>
#include <string>

namespace kvw::test {

// Runs a test under a given default locale, whatever the environment sets.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(previous_); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale previous_;
};

// Runs a test under a locale of the C library as well as Qt's default locale, as a user whose
// environment names that locale meets the program. Active() is false when the system lacks the
// locale (scripts/setup makes de_DE.UTF-8).
class ScopedProcessLocale {
public:
    ScopedProcessLocale(const char* name, const QLocale& locale)
        : previous_(std::setlocale(LC_ALL, nullptr)), active_(std::setlocale(LC_ALL, name) != nullptr), qt_(locale)
    {
    }
    ~ScopedProcessLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    ScopedProcessLocale(const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

    bool Active() const { return active_; }

private:
    std::string previous_;
    bool active_;
    ScopedLocale qt_;
};

}  // namespace kvw::test
