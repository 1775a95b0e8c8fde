#include "datawindow/KV6DataWindowDialogs.h"

#include "datawindow/KV6MDIChildForm.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(DataWindowDialogs, FiltersAndDefaultExtension)
{
    EXPECT_EQ(DialogFilterToNameFilters(QStringLiteral("ASCII (*.PRN)|*.PRN|All files (*.*)|*.*")),
              (QStringList{QStringLiteral("ASCII (*.PRN)"), QStringLiteral("All files (*.*)")}));
    EXPECT_EQ(DialogFilterToNameFilters(QStringLiteral("Parameter sets|*.nps;*.NPS")),
              QStringList{QStringLiteral("Parameter sets (*.nps *.NPS)")});
    EXPECT_TRUE(DialogFilterToNameFilters(QString()).isEmpty());
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {{"/a/out", "/a/out.csv"}, {"/a/out.txt", "/a/out.txt"}, {"", ""}, {"/a.b/out", "/a.b/out.csv"}};
    for (const Case& c : cases)
        EXPECT_EQ(WithDefaultExtension(QString::fromUtf8(c.name), QStringLiteral("csv")), QString::fromUtf8(c.expected));
}

TEST(DataWindowDialogs, WindowsAndDialogsReachTheExportsAndParameterSets)
{
    TKV6MDIChildDataForm first;
    TKV6MDIChildDataForm second;
    std::vector<TKV6MDIChildDataForm*> windows{&first, &second};
    TKV6DataWindowDialogs dialogs([&] { return windows; }, [&] { return &second; });
    int calls = 0;
    bool answer = true;
    dialogs.SetFileDialog([&](const QString&, const QStringList& filters, bool save, bool, QString& name) {
        ++calls;
        EXPECT_FALSE(filters.isEmpty());
        name = save ? QStringLiteral("/tmp/chosen") : QStringLiteral("/tmp/picked.nps");
        return answer;
    });
    SetExportWindows(&dialogs);
    EXPECT_EQ(ExportWindows()->GetActiveKV6MDIChild(), static_cast<IDataWindowView*>(&second));
    EXPECT_EQ(ExportWindows()->DataWindowChildren().size(), 2U);

    TExportFileDialogRequest request;
    request.Filter = QStringLiteral("CSV (*.csv)|*.csv");
    request.DefaultExtension = QStringLiteral("csv");
    request.FileName = QStringLiteral("/tmp/old.csv");
    EXPECT_TRUE(ExportWindows()->ExecuteExportSaveDialog(request));
    EXPECT_EQ(request.FileName, QStringLiteral("/tmp/chosen.csv"));
    answer = false;
    request.FileName = QStringLiteral("/tmp/old.csv");
    EXPECT_FALSE(ExportWindows()->DoSaveExcelFileDialog(request));
    EXPECT_EQ(request.FileName, QStringLiteral("/tmp/old.csv")); // cancel keeps the name
    EXPECT_FALSE(ExportWindows()->OpenDocument(QStringLiteral("/no/such/file.pdf")));
    SetExportWindows(nullptr);

    answer = true;
    SetNPSFileDialogs(&dialogs);
    QString chosen;
    EXPECT_TRUE(DoLoadNPSFileDialog(QStringLiteral("Defaults"), chosen));
    EXPECT_EQ(chosen, QStringLiteral("picked")); // the set is named by its file's base name
    SetNPSFileDialogs(nullptr);
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace kvw
