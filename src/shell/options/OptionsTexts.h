#pragma once

// The texts and small conversions of the options pages, apart from their widgets.

#include <QString>
#include <QStringList>

namespace kvw {

// Port list item n - 1 of COM port n: " COM n        ".
QString COMPortItemText(int port);
// "+hhnn  ABBR  Name (Places)" of a row of the time-zone table.
QString TimeZoneItemText(int index);

// TTV band limits as the grid shows them ("%-8.2f") and as it reads them; `fallback` for a cell
// that holds no number.
QString TTVCellText(double value);
double TTVCellValue(const QString& text, double fallback);

// The parameter-set resolutions of a unit, the item text a resolution shows as (the caller takes
// its first item when its list lacks it), and the number of a chosen item (0.2 when it is none).
QStringList ResolutionItems(bool fahrenheit);
QString ResolutionItemText(double resolution);
double ResolutionFromText(const QString& text);
// The highest temperature a resolution and minimum reach: resolution x 253 + minimum, "%1.2f".
QString MaximumTemperatureText(double resolution, double minimum);

// KVX encoding of the plain-text radios: a stored 2 (XML) shows as 3 (JSON).
int ShownKVXEncoding(int stored);

// The explanation beside the local (or web) file format choice.
QString DigestInformationText(bool web, bool plainText, bool encrypt, bool keyGiven);
inline const QString kKioskInformationText = QStringLiteral("Options not available in Kiosk mode");

// The test e-mail's body, from the sender's settings as the e-mail thread will use them.
struct TTestEmailFacts
{
    QString FromName;
    QString FromAddress;
    QString Host;
    int Port = 0;
    bool Authentication = false;
    int Security = 0; // 0 none, 1 TLS, 2 SSL
    QString UserName;
};
QString TestEmailSubject(int sequenceNumber);
QString TestEmailBody(const TTestEmailFacts& facts);

// The web store's address as stored: trimmed, ending with "/".
QString WebAddressText(const QString& text);
// Export file type as stored: trimmed, one leading "." removed.
QString ExportFileTypeText(const QString& text);

// The opened file of a System page path, when it is one of the four kinds the page opens.
bool IsOpenableSystemFile(const QString& path);

} // namespace kvw
