#pragma once

// The sections of the text export, each written through the export's writer.

namespace kvw {

class IDataWindowView;
class TTextExportWriter;
struct ProgramSettings;

void WriteExportHeader(TTextExportWriter& out, IDataWindowView& window, const ProgramSettings& settings);
void WriteExportSamples(TTextExportWriter& out, IDataWindowView& window, const ProgramSettings& settings);
void WriteExportGeneralStatistics(TTextExportWriter& out, IDataWindowView& window);
void WriteExportTTV(TTextExportWriter& out, IDataWindowView& window, const ProgramSettings& settings);
void WriteExportGrowth(TTextExportWriter& out, IDataWindowView& window);
void WriteExportROC(TTextExportWriter& out, IDataWindowView& window, const ProgramSettings& settings);

} // namespace kvw
