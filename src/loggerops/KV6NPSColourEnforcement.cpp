/*
 * Decides whether parameters may be written to a logger, by comparing its case colour with the
 * colour of the Named Parameter Set named in the user data. CheckForColorEnforcementOnApplyOK
 * gathers the facts from the dialog, the logger interface and the NPS file into two records, one
 * for the decision and one for the messages. ColourCheckOutcome turns the first into a verdict
 * without touching the screen or a file, and the message functions build the texts from the
 * second. The write may go on after a pass or after the user's Yes to a mismatch question.
 */
#include "loggerops/KV6NPSColourEnforcement.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "foundation/kwmessage.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6ParametersDialog.h"
#include "loggermodel/KV6CaseColours.h"
#include "loggermodel/KVWNamedParameterSetsUserData.h"
#include "settings/ProgramSettings.h"

namespace kvw {

namespace {

// Length of the line of underscores that sets off the heading in MismatchQuestion.
constexpr int kUnderscoreLine = 71;
const QString kCaller = QStringLiteral("CheckForColorEnforcementOnApplyOK");

QString Join(const QStringList& lines)
{
    // Lines are parted by a carriage return alone, with none after the last. An empty string in
    // the list therefore shows as a blank line between paragraphs.
    return lines.join(QLatin1Char('\r'));
}

// The exact English text, leading and double spaces included, is what Translate receives, so even
// a change of spacing hands it a different text.
QString T(const char* text)
{
    return Translate(QString::fromUtf8(text));
}

// Only the ending varies. With no NPSID in the user data there is none to remove, so that advice
// is given only when `idNotFound` is false.
QStringList ClosingParagraph(bool idNotFound)
{
    QStringList lines = {T("Designated use loggers can only be loaded with named parameter sets"),
                         T("with a compatible color, whether or not the logger is being used"),
                         T("for mapping or transport.  If you wish to update the parameters in")};
    if (idNotFound)
        return lines << T("this logger you will need to load the parameters from a compatible") << T("NPS file.");
    return lines << T("this logger you will need to either load the parameters from a")
                 << T("compatible NPS file, or remove the NPSID (the identifier in the User")
                 << T("Data that starts with \"#\").");
}

// Gives the closest named colour, so a case colour that equals none of the names exactly still
// gets a readable one.
QString PaletteName(std::int32_t colour)
{
    return NearestCaseColourName(static_cast<TColor>(colour));
}

QStringList NPSNamedLines(const TColourMessageFacts& f)
{
    return {T("The logger you are trying to update has a Named Parameter Set programmed"),
            T("in the user data: ") + QLatin1Char('"') + f.NPSName + QStringLiteral("\".")};
}

QString YesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

}  // namespace

// A designated use logger must prove its match: a blank name, a missing file or an unknown colour
// each refuse the write. Any other logger is checked only while the mismatch prompt is on and a
// name is given, and a difference in colour then leads to a question instead of a refusal. The
// same differing colours thus give Mismatch for the first kind and AskMismatch for the second.
TColourCheckOutcome ColourCheckOutcome(const TColourCheckFacts& f)
{
    const bool noName = IsBlank(f.NPSName);
    if (f.DesignatedUse) {
        if (noName)
            return TColourCheckOutcome::IDNotFound;
        if (!f.FileExists)
            return TColourCheckOutcome::FileNotFound;
        // A file that was read but holds no specified colour counts the same as one whose colour
        // could not be read.
        if (!f.ColourRead || f.ColourCode <= NPSColour::NotSpecified)
            return TColourCheckOutcome::ColourNotAssigned;
        return f.ColoursMatch ? TColourCheckOutcome::Pass : TColourCheckOutcome::Mismatch;
    }
    // With the prompt switched off, or with no set named, nothing further is looked at, not even
    // whether the file exists.
    if (!f.PromptColourMismatch || noName)
        return TColourCheckOutcome::Pass;
    // With the prompt on, a missing file refuses the write for an ordinary logger too; it is not
    // put as a question.
    if (!f.FileExists)
        return TColourCheckOutcome::FileNotFound;
    // ColoursMatch means something only once a colour has been read and specified, so those two
    // are tested with it. If either fails, an ordinary logger passes.
    if (f.ColourRead && f.ColourCode > NPSColour::NotSpecified && !f.ColoursMatch)
        return TColourCheckOutcome::AskMismatch;
    return TColourCheckOutcome::Pass;
}

namespace KV6NPSColourEnforcementMessages {

QString MismatchTitle()
{
    return T("Named Parameter Set Color Mismatch");
}

QString NotAssignedTitle()
{
    return T("Named Parameter Set Color not assigned");
}

QString FileNotFoundTitle()
{
    return T("Named Parameter Set file not found");
}

QString IDNotFoundTitle()
{
    return T("Named Parameter Set ID not found");
}

// Both colours are given by name, the case's from its own value and the set's after
// NPSColourToColour has turned its code into one, so that the user compares like with like.
QString MismatchText(const TColourMessageFacts& f)
{
    return Join(QStringList{T("The logger you are trying to update has a programmed case color"),
                            SafeFormat(T("of %s.  The Named Parameter Set in this logger "), {PaletteName(f.CaseColour)}) +
                                QLatin1Char('"') + f.NPSName + QLatin1Char('"'),
                            SafeFormat(T("has been assigned a different color of %s"),
                                       {PaletteName(NPSColourToColour(f.NPSColourCode))}),
                            QString()} +
                ClosingParagraph(false));
}

QString NotAssignedText(const TColourMessageFacts& f)
{
    return Join(NPSNamedLines(f) +
                QStringList{QString(), T(" Although this NPS file exists at:"), QString(),
                            QStringLiteral("   ") + f.FileName, QString(),
                            T("KVW was unable to read the programmed color from the file.  The file may"), T("be damaged."),
                            QString()} +
                ClosingParagraph(false));
}

QString FileNotFoundText(const TColourMessageFacts& f)
{
    return Join(NPSNamedLines(f) +
                QStringList{QString(), T(" The expected corresponding NPS file at:"), QString(),
                            QStringLiteral("   ") + f.FileName, QString(), T("was not found."), QString()} +
                ClosingParagraph(false));
}

// Takes no facts, since without a name there is neither a set nor a file to mention.
QString IDNotFoundText()
{
    return Join(QStringList{T("The logger you are trying to update is a \"designated use\" logger but has"),
                            T("no Named Parameter Set name specified in the user data."), QString()} +
                ClosingParagraph(true));
}

// The heading is part of the text, underlined by hand, because the confirm dialog is passed no
// separate title, unlike the error dialogs.
QString MismatchQuestion(const TColourMessageFacts& f)
{
    return Join({MismatchTitle(), QString(kUnderscoreLine, QLatin1Char('_')), QString(),
                 T("The logger you are trying to update has a programmed case color"),
                 SafeFormat(T("of %s.  The Named Parameter Set in this logger "), {PaletteName(f.CaseColour)}) +
                     QLatin1Char('"') + f.NPSName + QLatin1Char('"'),
                 SafeFormat(T("has been assigned a color of %s"), {PaletteName(NPSColourToColour(f.NPSColourCode))}),
                 QString(), T("The option to prompt the user if a color mismatch is detected between"),
                 T("the Named Parameter Set color and the logger case color is enabled."), QString(),
                 T("If you answer \"Yes\" the parameters will be saved to the logger.  If you answer \"No\""),
                 T("nothing will be saved and the parameters dialog stays open, so that you can choose"),
                 T("another Named Parameter Set."), QString(),
                 T("If you do not wish to see this message again, check the box below."), QString(),
                 T("Ok to continue?")});
}

// Builds the technical details that go with the error dialogs. The labels are not translated, and
// each line ends in a carriage return, the last one included, which differs from Join.
QString Details(const TColourMessageFacts& f)
{
    QString text;
    const auto line = [&text](const QString& label, const QString& value) { text += label + value + QLatin1Char('\r'); };
    // The owner text comes from the logger and may hold control characters, which are turned into
    // visible text so that they cannot upset the layout.
    line(QStringLiteral("    Owner   : "), ControlCharsToText(f.Owner));
    line(QStringLiteral("    Case ID : "), SafeFormat(QStringLiteral("%d (%s)"), {f.CaseID, CaseIDName(f.CaseID)}));
    line(QStringLiteral("    Colour    : "), CaseColourDescription(f.CaseColour));
    line(QStringLiteral("    DUL?      : "), YesNo(f.DesignatedUse));
    // The mode is a number; anything but zero shows as Yes.
    line(QStringLiteral("    FRN?      : "), YesNo(f.DesignatedUseMode != 0));
    line(QStringLiteral("    NPSID   : "), f.NPSName);
    line(QStringLiteral("    FileID  : "), f.FileName);
    line(QStringLiteral("    Exists?  : "), YesNo(f.FileExists));
    return text;
}

}  // namespace KV6NPSColourEnforcementMessages

// Returns true when the parameters may be saved. Each false but the one for an absent interface
// comes after a message or a question, so the caller need not explain the refusal again.
bool CheckForColorEnforcementOnApplyOK(TProgramParametersForm& dialog)
{
    namespace M = KV6NPSColourEnforcementMessages;
    TKV6LoggerInterface* facade = dialog.Facade();
    if (!facade)
        return false;
    // The name is looked for in the user data as it stands in the dialog, so the check concerns
    // the set about to be written, not the one the logger held before.
    const QStringList memo = dialog.UserDataLines();
    TColourMessageFacts m;
    m.NPSName = FindNPSNameInMemo(&memo);
    // The appearance, not the case ID, decides both the colour and whether the logger is for
    // designated use. The case ID is kept only for the details text.
    const int appearance = facade->GetCaseAppearance();
    m.CaseID = facade->GetCaseID();
    m.CaseColour = std::int32_t(CaseIDColour(appearance));
    m.DesignatedUse = CaseIDIsDesignatedUse(appearance);
    m.DesignatedUseMode = facade->GetDesignatedUseMode();
    m.Owner = facade->GetOwner();

    TColourCheckFacts f;
    f.DesignatedUse = m.DesignatedUse;
    f.PromptColourMismatch = GlobalSettings().Prompts.ColourMismatch;
    f.NPSName = m.NPSName;
    // A blank name skips the file lookup. That leaves the file facts at their initial values,
    // which does no harm because ColourCheckOutcome settles blank names before it looks at them.
    if (!IsBlank(m.NPSName)) {
        // Designated use loggers and others keep their sets under different file names, so the
        // path and the test for existence must follow the same condition, or the message would
        // name a file other than the one tested.
        m.FileName = m.DesignatedUse ? GetDUFRNPSFileName(m.NPSName) : GetUserNPSFileName(m.NPSName);
        m.FileExists = m.DesignatedUse ? DUFRNPSFileExists(m.NPSName) : UserNPSFileExists(m.NPSName);
        // The return value says whether the colour was read, and the code itself arrives in
        // m.NPSColourCode. It has to be filled before the copies and the comparison below.
        if (m.FileExists)
            f.ColourRead = ReadNPSFileColour(kCaller, m.FileName, m.NPSColourCode);
    }
    f.FileExists = m.FileExists;
    f.ColourCode = m.NPSColourCode;
    // Worked out even when no colour was read. ColourCheckOutcome therefore consults it only after
    // testing ColourRead and ColourCode.
    f.ColoursMatch = CaseColoursMatch(m.CaseColour, NPSColourToColour(m.NPSColourCode));

    // Holds `m` by reference, and it is called only after all the facts are in, so the details
    // show the same values the verdict rests on.
    const auto error = [&m](const QString& title, const QString& text) {
        HideProgressAndShowErrorDialogWithDebugInfo(kCaller, title, text, M::Details(m), 0);
    };
    switch (ColourCheckOutcome(f)) {
    case TColourCheckOutcome::Pass:
        return true;
    case TColourCheckOutcome::IDNotFound:
        error(M::IDNotFoundTitle(), M::IDNotFoundText());
        return false;
    case TColourCheckOutcome::FileNotFound:
        error(M::FileNotFoundTitle(), M::FileNotFoundText(m));
        return false;
    case TColourCheckOutcome::ColourNotAssigned:
        error(M::NotAssignedTitle(), M::NotAssignedText(m));
        return false;
    case TColourCheckOutcome::Mismatch:
        error(M::MismatchTitle(), M::MismatchText(m));
        return false;
    case TColourCheckOutcome::AskMismatch:
        // Only an explicit Yes lets the write go on; closing the dialog in another way counts as a
        // refusal. The prompt setting is passed along because the question offers a check box to
        // stop it from being shown again.
        return ShowConfirmDialog(kCaller, M::MismatchQuestion(m), 0, GlobalSettings().Prompts.ColourMismatch) == mrYes;
    }
    // Reached only if the outcome matches none of the cases, and then the write is refused.
    return false;
}

}  // namespace kvw
