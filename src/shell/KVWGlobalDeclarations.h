#pragma once

// State the whole program shares beside the settings: the thread-safe e-mail status texts, the
// command-line file lists, the OS version class and the working COM port, and a few small shared
// routines. Created in main() right after the application object, freed after the message loop.

#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kvw {

// A text one worker thread writes and the GUI thread reads.
class TThreadSafeString
{
public:
    void Set(const QString& text);
    QString Get() const;

private:
    mutable std::mutex FLock;
    QString FText;
};

class TKV6LoggerInterface;

struct TGlobalObjects
{
    TGlobalObjects();
    ~TGlobalObjects();
    TGlobalObjects(const TGlobalObjects&) = delete;
    TGlobalObjects& operator=(const TGlobalObjects&) = delete;

    std::array<TThreadSafeString, 4> EmailStatusStrings;
    // The program's one logger interface, idle until an operation opens it; the program's scope makes it.
    std::unique_ptr<TKV6LoggerInterface> LoggerInterface;
    QStringList CommandLineFileList; // bare names for a running instance
    QStringList CommandLineOpenList; // data files the command line opens
    std::uint8_t OSVersionClass = 0;
    int SplashUnderscoreExtraWidth = 0;
};

// The one instance; exists while a TGlobalObjectsScope does.
TGlobalObjects& GlobalObjects();

// The program's global objects from before the main routine to after its message loop: the
// sensor tables' range column 2 selected and the logger interface made, freed in the reverse order.
class TGlobalObjectsScope
{
public:
    TGlobalObjectsScope();
    ~TGlobalObjectsScope();
    TGlobalObjectsScope(const TGlobalObjectsScope&) = delete;
    TGlobalObjectsScope& operator=(const TGlobalObjectsScope&) = delete;
};

// The eighteen most-recent lists of the settings, each with the most entries it keeps: 20, or 10
// for the web-store addresses and the named parameter sets.
struct THistoryList
{
    const char* Setting; // section and key, as "[Email] ToHistory"
    QStringList* Entries;
    std::uint16_t Maximum;
};
std::vector<THistoryList> GlobalHistoryLists(ProgramSettings& settings);
// The entry goes on top as a most-recent list takes it (an equal older one leaves), within the maximum.
void AddHistoryEntry(const THistoryList& list, const QString& entry);
// Every list cut to its maximum, as the settings file is read.
void LimitGlobalHistoryLists(ProgramSettings& settings);

QString GetEditionName();
double DivideOrZero(double numerator, double denominator);
void SortPresetZoomRanges(ProgramSettings& settings);

enum class TOSPlatform
{
    Win9x,
    WinNT,
    Other
};
std::uint8_t DetectOSVersionClass(TOSPlatform platform, int major, int minor);
// This platform is none of the classes: always 0.
std::uint8_t InitialiseOSVersionClass();
bool IsWindows9x();

bool UnitsFlagIsFahrenheit(std::uint8_t units);
bool UnitsSettingIsFahrenheit(std::uint8_t units);
QString GetTemperatureUnitsText(int unitsIndex);

// Width in pixels of a text in the splash screen's font (the application font while there is no splash).
int SplashTextWidth(const QString& text);

// The COM number of the USB serial reader: the first tty of the sysfs tree whose USB device has
// the reader's vendor id, numbered through [Serial Ports]; 0 when there is none.
int GetFTDICOMPortIndex(SerialPortsSettings& ports, const QString& sysfsRoot = QStringLiteral("/sys"));
// The port logger operations use: the reader's when [General Options] "Look for USB Reader" is on
// and one is found, else [General Options] "COM Port".
void ChooseWorkingCOMPort(ProgramSettings& settings, ProgramState& state,
                          const QString& sysfsRoot = QStringLiteral("/sys"));

} // namespace kvw
