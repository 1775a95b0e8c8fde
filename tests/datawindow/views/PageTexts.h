#pragma once

// Paints a data window's text tab and keeps what it wrote: the texts with their colours and
// positions, and the picture.

#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/views/KV6TabPages.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QImage>
#include <QStringList>

#include <vector>

namespace kvw::test {

struct TPageRecord {
    std::vector<TPaintedText> Texts;
    QImage Image;

    QStringList Strings() const
    {
        QStringList strings;
        for (const TPaintedText& t : Texts)
            strings << t.Text;
        return strings;
    }
    // The first text that equals (or, with prefix, starts with) the given one; null when none.
    const TPaintedText* Find(const QString& text, bool prefix = false) const
    {
        for (const TPaintedText& t : Texts)
            if (prefix ? t.Text.startsWith(text) : t.Text == text)
                return &t;
        return nullptr;
    }
    int Count(const QString& text) const
    {
        int n = 0;
        for (const TPaintedText& t : Texts)
            n += t.Text == text ? 1 : 0;
        return n;
    }
};

inline TPageRecord PaintPage(TKV6TextTabPage& page, QSize size = {900, 700})
{
    TPageRecord record;
    TChildFormPaintBox& box = *page.PaintBox();
    box.resize(size);
    box.SetTextRecorder([&record](const TPaintedText& text) { record.Texts.push_back(text); });
    record.Image = QImage(size, QImage::Format_ARGB32);
    box.PaintInto(record.Image);
    box.SetTextRecorder(nullptr);
    return record;
}

// A trip of one sample an hour from 1 June 2024, with the channels of the logging mode (channel 2
// humidity) counting up from the given value, all samples selected and the statistics calculated.
inline void FillTrip(TKV6MDIChildDataForm& window, std::uint8_t loggingMode, int samples, double first = 20.0)
{
    TKV6LoggerDataSet& d = window.DataSet();
    d.DataSource = KV6DataSetSource::File;
    d.DataFileID = QStringLiteral("/data/trip.kvx");
    d.FactoryConfigOK = true;
    d.LoggingMode = loggingMode;
    d.LoggerType = loggingMode == 2 || loggingMode == 3 ? 1 : (loggingMode >= 4 ? 2 : 0);
    d.SamplesLogged = samples;
    d.SamplePeriod = 1.0 / 24;
    d.LDSDateOfFirstSample = 45444.0;
    d.LDSDateOfLastSample = 45444.0 + (samples - 1) / 24.0;
    d.TimeZoneOffsetSamplesRead = 0;
    for (int channel : {1, 2, 3}) {
        TKV6LoggerChannel& c = d.Channel(channel);
        c.LoggedParameter = channel == 2 ? 2 : 1;
        c.Samples.clear();
        for (int i = 0; i < samples; ++i)
            c.Samples.push_back(first + i);
        c.DisplayLowerLimit = first;
        c.DisplayUpperLimit = first + samples;
    }
    d.StartSample = 1;
    d.EndSample = samples;
    window.SetChildGraphParameterSelection(loggingMode);
    CalculateAllStatistics(window);
}

}  // namespace kvw::test
