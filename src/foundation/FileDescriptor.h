#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

#include <unistd.h>

namespace kvw {

// Owns one file descriptor and closes it on every path (with it any lock it holds).
class TDescriptor
{
public:
    TDescriptor() = default;
    explicit TDescriptor(int descriptor) : FDescriptor(descriptor) {}
    TDescriptor(TDescriptor&& other) noexcept : FDescriptor(std::exchange(other.FDescriptor, -1)) {}
    TDescriptor& operator=(TDescriptor&& other) noexcept
    {
        Reset(std::exchange(other.FDescriptor, -1));
        return *this;
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor() { Reset(); }

    int Get() const { return FDescriptor; }
    // Hands the descriptor to a new owner, which closes it.
    int Release() { return std::exchange(FDescriptor, -1); }
    bool Valid() const { return FDescriptor >= 0; }
    void Reset(int descriptor = -1)
    {
        if (FDescriptor >= 0)
            ::close(FDescriptor);
        FDescriptor = descriptor;
    }

private:
    int FDescriptor = -1;
};

// The system's text for an errno value.
QString ErrnoText(int error);

// Writes all of `bytes`, going on after interrupted and partial writes; false with `failure` set
// when the descriptor takes no more.
bool WriteAll(int descriptor, const QByteArray& bytes, QString* failure);

} // namespace kvw
