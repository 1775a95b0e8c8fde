/*
 * Builds the wording shown on the options pages and converts between numbers and the text of their
 * fields and lists. The longest part assembles the file format explanation: DigestInformationText
 * picks a branch from its flags, and the helpers above it supply translated sentences joined by
 * fixed gaps. The other functions stand alone, some in pairs, where one writes a cell or list item
 * and the other reads its number back. Nothing changeable is kept between calls, so they can be
 * called in any order.
 */
#include "shell/options/OptionsTexts.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimezoneUtilities.h"

#include <QFileInfo>


namespace kvw {

namespace {

// Spacing is joined on outside the translated sentences, so a translation need not reproduce it.
const QString kGap = QStringLiteral("  ");
const QString kParagraph = QStringLiteral("\n\n");

// The web text says where the web's files go where the local one says "locally".
QString Sentence(const char* local, bool web)
{
    // The replacement has to come before Translate, because the web wording is looked up as a text
    // of its own. "When you save Kelvanorix data files locally they" becomes "When you save
    // Kelvanorix data files to the web they". Changing an English sentence here therefore changes
    // two lookup texts where both variants are used.
    QString text = QString::fromUtf8(local);
    if (web)
        text.replace(QLatin1String("saved locally"), QLatin1String("saved to the web"))
            .replace(QLatin1String(" locally"), QLatin1String(" to the web"));
    return Translate(text);
}

QString Aside(const char* text)
{
    // Closes the sentence it follows, so the text before it must end without a full stop.
    return QStringLiteral(" (") + Translate(QString::fromUtf8(text)) + QStringLiteral(").");
}

// Shared by the plain text and compressed explanations when a key is given; the encrypted one
// leaves it out, since there the key is needed to open the file.
constexpr const char* kWithoutKnowingKey =
    "any user will still be able to open the file and view the contents without knowing the key however";

QString PlainTextInformation(bool web, bool keyGiven)
{
    QString text = Sentence("When you save Kelvanorix data files locally they will be saved in a plain text JSON "
                            "(JavaScript Object Notation) format that allows access by third-party applications.",
                            web) +
                   kGap + Sentence("Other applications will be able to read the files and access the data.", web) +
                   kParagraph;
    // The key changes only what the digest proves: with one, its holders can check authenticity;
    // without one, a mismatch merely suggests damage or tampering.
    if (keyGiven)
        return text +
               Sentence("The Kelvanorix data files saved locally will also include a \"hash digest\" generated "
                        "from the key you have provided.",
                        web) +
               kGap +
               Sentence("Only users who have knowledge of this key will be able to verify that the file is "
                        "authentic and has not been tampered with or damaged",
                        web) +
               Aside(kWithoutKnowingKey) + kGap;
    return text + Sentence("The Kelvanorix data files saved locally will also include a \"hash digest\".", web) +
           kGap +
           Sentence("Kelvanorix will indicate if the digest in the file doesn't match the digest it calculates "
                    "from the file data, as this suggests the file is damaged or has been tampered with",
                    web) +
           Aside("any user will still be able to open the file and view the contents however - an incorrect "
                 "digest doesn't prevent access to the file.") +
           kGap;
}

QString EncryptionKeyDigest(bool web)
{
    // Starts its own paragraph, so it is appended directly to text that already ends in a gap.
    return kParagraph +
           Sentence("The Kelvanorix data files saved locally will also include a \"hash digest\" generated from "
                    "the encryption key you have provided.",
                    web) +
           kGap;
}

} // namespace

QString COMPortItemText(int port)
{
    return QStringLiteral(" ") + TranslateFormat(QStringLiteral("COM %d"), {port}) + QString(8, u' ');
}

QString TimeZoneItemText(int index)
{
    // The index must be a row of the table; a negative one turns into a huge size_t in the cast
    // and can't name a row.
    const TTimezoneEntry& zone = kTimezoneTable.at(size_t(index));
    return SafeFormat(QStringLiteral("%s  %s  %s (%s)"),
                      {UTCOffsetMinutesText(zone.offsetMinutes), PadRight(QString::fromLatin1(zone.abbreviation), 4),
                       QString::fromLatin1(zone.name), QString::fromLatin1(zone.description)});
}

QString TTVCellText(double value)
{
    // Left-aligned in eight characters: 5.5 gives "5.50" and four spaces, which is why
    // TTVCellValue trims before it parses.
    return SafeFormat(QStringLiteral("%-8.2f"), {value});
}

double TTVCellValue(const QString& text, double fallback)
{
    return ValToFloatDefAnySeparator(text.trimmed(), fallback);
}

QStringList ResolutionItems(bool fahrenheit)
{
    if (fahrenheit)
        return {QStringLiteral("0.10"), QStringLiteral("0.20"), QStringLiteral("0.50"), QStringLiteral("1.00")};
    return {QStringLiteral("0.05"), QStringLiteral("0.10"), QStringLiteral("0.20"), QStringLiteral("0.50")};
}

QString ResolutionItemText(double resolution)
{
    // The limits lie midway between neighbouring steps, so a stored value that is slightly off
    // still finds its item: 0.0999 is above 0.075 and below 0.15, giving "0.10". The unit isn't
    // known here, so the result can be "0.05" or "1.00", each of which only one of the two unit
    // lists has.
    if (resolution < 0.075)
        return QStringLiteral("0.05");
    if (resolution < 0.15)
        return QStringLiteral("0.10");
    if (resolution < 0.35)
        return QStringLiteral("0.20");
    return resolution >= 0.75 ? QStringLiteral("1.00") : QStringLiteral("0.50");
}

double ResolutionFromText(const QString& text)
{
    return ValToFloatDef(text.trimmed(), 0.2);
}

QString MaximumTemperatureText(double resolution, double minimum)
{
    // With resolution 0.5 and minimum -40, 126.5 - 40 gives "86.50".
    return SafeFormat(QStringLiteral("%1.2f"), {resolution * 253 + minimum});
}

int ShownKVXEncoding(int stored)
{
    // Affects display only; the stored number isn't changed, and values other than 2 pass through.
    return stored == 2 ? 3 : stored;
}

QString DigestInformationText(bool web, bool plainText, bool encrypt, bool keyGiven)
{
    // Plain text is tested first, so encrypt has no effect when both flags are set.
    if (plainText)
        return PlainTextInformation(web, keyGiven);
    QString text;
    if (encrypt) {
        text = Sentence("When you save Kelvanorix data files locally they will be saved in a encrypted format "
                        "using the encryption key you specify.",
                        web) +
               kGap +
               Sentence("The file will only be able to be opened and viewed if the correct encryption key is "
                        "specified.",
                        web) +
               kGap;
        // Without a key the text stops at the format description and doesn't mention a digest.
        if (keyGiven)
            text += EncryptionKeyDigest(web) +
                    Sentence("Other users who have knowledge of this key will also be able to verify that the file "
                             "is authentic and has not been tampered with or damaged.",
                             web) +
                    kGap;
        return text;
    }
    text = Sentence("When you save Kelvanorix data files locally they will be saved in a compressed format.", web) +
           kGap +
           Sentence("The Kelvanorix program can be used to view the files but other applications will not be able "
                    "to read the files and access the data.",
                    web) +
           kGap;
    if (keyGiven)
        text += EncryptionKeyDigest(web) +
                Sentence("Other users who have knowledge of this key will be able to verify that the file is "
                         "authentic and has not been tampered with or damaged",
                         web) +
                Aside(kWithoutKnowingKey) + kGap;
    return text;
}

QString TestEmailSubject(int sequenceNumber)
{
    return SafeFormat(QStringLiteral("KVW Test Email %d"), {sequenceNumber});
}

QString TestEmailBody(const TTestEmailFacts& f)
{
    const QString cr = QStringLiteral("\r");
    // Lines end in a bare carriage return. TLS and SSL are both derived from the one Security
    // number, so at most one reads as yes, and 0 leaves both at no.
    return QStringLiteral("Kelvanorix Test Email") + cr + cr + QStringLiteral("Settings") + cr + QString(64, u'=') +
           cr + SafeFormat(QStringLiteral("From: %s <%s>"), {f.FromName, f.FromAddress}) + cr +
           SafeFormat(QStringLiteral("SMTP: %s"), {f.Host}) + cr + SafeFormat(QStringLiteral("Port: %d"), {f.Port}) +
           cr + SafeFormat(QStringLiteral("Auth: %s"), {BoolToYesNo(f.Authentication)}) + cr +
           SafeFormat(QStringLiteral("TLS : %s"), {BoolToYesNo(f.Security == 1)}) + cr +
           SafeFormat(QStringLiteral("SSL : %s"), {BoolToYesNo(f.Security == 2)}) + cr +
           SafeFormat(QStringLiteral("User: %s"), {f.UserName}) + cr;
}

QString WebAddressText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Applying it again changes nothing, and blank input gives "/".
    return trimmed.endsWith(QLatin1Char('/')) ? trimmed : trimmed + QLatin1Char('/');
}

QString ExportFileTypeText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // ".csv" and "csv" both give "csv"; only one dot is dropped, so "..csv" keeps its second.
    return trimmed.startsWith(QLatin1Char('.')) ? trimmed.mid(1) : trimmed;
}

bool IsOpenableSystemFile(const QString& path)
{
    static const QStringList kKinds = {QStringLiteral("txt"), QStringLiteral("ini"), QStringLiteral("pdf"),
                                       QStringLiteral("chm")};
    // Only the part after the last dot counts, in either case: "NOTES.TXT" passes, "notes.txt.exe"
    // doesn't, nor does a name without a suffix. Whether the file exists isn't checked.
    return kKinds.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

} // namespace kvw
