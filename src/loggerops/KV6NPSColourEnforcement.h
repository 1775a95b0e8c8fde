#pragma once

// Loggers come in coloured cases and a named parameter set may carry a colour. Before the
// parameters dialog writes a logger, the set named in its user data must suit the case: for a
// designated-use logger the colours must match or nothing is written; for any other logger a
// mismatch is only questioned, and only while the user wants to be asked.

#include <QString>

#include <cstdint>

namespace kvw {

class TProgramParametersForm;

enum class TColourCheckOutcome {
    Pass,
    IDNotFound,         // designated-use logger without a set name
    FileNotFound,
    ColourNotAssigned,  // designated-use logger, the set's file has no valid colour
    Mismatch,           // designated-use logger, colours differ
    AskMismatch,        // general-use logger, colours differ: the user decides
};

struct TColourCheckFacts {
    bool DesignatedUse = false;
    bool PromptColourMismatch = true;  // [Prompts] ColourMismatch
    QString NPSName;
    bool FileExists = false;
    bool ColourRead = false;
    std::int32_t ColourCode = 0;  // the set's colour entry
    bool ColoursMatch = false;
};
TColourCheckOutcome ColourCheckOutcome(const TColourCheckFacts& facts);

// What the messages tell of the logger and the set.
struct TColourMessageFacts {
    QString Owner;
    int CaseID = 0;
    std::int32_t CaseColour = 0;
    bool DesignatedUse = false;
    std::uint8_t DesignatedUseMode = 0;
    QString NPSName;
    QString FileName;
    bool FileExists = false;
    std::int32_t NPSColourCode = 0;
};

namespace KV6NPSColourEnforcementMessages {
QString MismatchTitle();
QString NotAssignedTitle();
QString FileNotFoundTitle();
QString IDNotFoundTitle();
QString MismatchText(const TColourMessageFacts& facts);
QString NotAssignedText(const TColourMessageFacts& facts);
QString FileNotFoundText(const TColourMessageFacts& facts);
QString IDNotFoundText();
QString MismatchQuestion(const TColourMessageFacts& facts);
QString Details(const TColourMessageFacts& facts);
}  // namespace KV6NPSColourEnforcementMessages

// True when writing may go on; a refusal or a "No" has been shown and nothing is written.
bool CheckForColorEnforcementOnApplyOK(TProgramParametersForm& dialog);

}  // namespace kvw
