/*
 * Keeps a list of old variable states: Set and Unset append to it before they touch the
 * environment, and the destructor replays it from the end. The backward order matters when one
 * name is changed twice. With A=1, setting 2 and then 3 saves 1 and 2, so the last restore puts
 * back 1.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <cstdlib>

namespace kvw::test {

// Sets or unsets environment variables for one test and restores them afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        for (auto it = saved_.crbegin(); it != saved_.crend(); ++it) {
            if (it->set) {
                qputenv(it->name.constData(), it->value);
            } else {
                qunsetenv(it->name.constData());
            }
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const char* name, const QByteArray& value)
    {
        Save(name);
        qputenv(name, value);
    }
    void Unset(const char* name)
    {
        Save(name);
        qunsetenv(name);
    }

private:
    struct Saved {
        QByteArray name;
        // Tells an unset variable from an empty one, since qgetenv gives an empty array for both.
        bool set;
        QByteArray value;
    };
    void Save(const char* name) { saved_.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)}); }
    QList<Saved> saved_;
};

}  // namespace kvw::test
