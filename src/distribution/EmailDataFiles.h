#pragma once

// E-mailing the trip of a data window as its KVX data file, its PDF report or both, for the active
// window or for every data window: the files are written under the names of the naming templates
// and handed to the configured route, the program's own SMTP queue or the user's mail client.

#include <QString>

namespace kvw {

class TKV6LoggerDataSet;

// Where a window's files are written and whether the KVX file must be written first (a window that
// holds a local file attaches that file itself).
struct TEmailFileNames {
    QString KVXFolder;
    QString KVXFile;
    QString PDFFolder;
    QString PDFFile;
    bool WriteKVX = false;
};

// False for a data set that comes from neither a logger nor a file. Composing the names of a
// logger read (outside kiosk operation) or of a web file advances the sequence number once.
bool ComposeEmailFileNames(const TKV6LoggerDataSet& dataSet, TEmailFileNames& names);

void DoEmailFiles(bool attachKVX, bool attachPDF, bool allWindows);
void DoEmailKVFile();
void DoEmailPDFFile();
void DoEmailKVAndPDFFiles();
void DoEmailAllKVFiles();
void DoEmailAllPDFFiles();
void DoEmailAllKVAndPDFFiles();
// The toolbar button: the active window's files as [Email] SpeedButton chooses.
void DoSpeedEmailKVAndPDFDataFiles();

// Subject and body from the [Email] templates, then the SMTP queue or the mail client ([Email]
// UseMAPI). `attachments` is a comma text of paths; `message` is "OK" or why it failed.
bool SendEmailByConfiguredRoute(const TKV6LoggerDataSet& dataSet, const QString& attachments, bool showDialog,
                                QString& message);

}  // namespace kvw
