/*
 * Builds a page of debug check boxes and buttons that show sample error dialogs. LoadChannels
 * copies the program's debug flags into the boxes, and a click on a channel box makes
 * StoreChannels write all the channels back, not just the one clicked. The boxes start unticked,
 * so LoadChannels has to run before the user clicks, or the flags that were on would be cleared.
 * The two ignore switches stay outside this exchange and act only through the handlers given to
 * SetOrvoSwitchHandlers.
 */
#include "shell/KVWDebugPage.h"

#include "foundation/ODShell.h"
#include "foundation/kwmessage.h"
#include "settings/ProgramState.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvw {

namespace {

// The order is that of FBoxes, and LoadChannels and StoreChannels address the boxes by these
// positions.
constexpr const char* kBoxTitles[TKVWDebugPage::kChannelCount] = {"Parameters Dialog", "NPS",     "Character",
                                                                    "Packet",            "Command", "Graphics"};

// Show is a plain function pointer, so the lambdas in the table below cannot capture anything.
struct TErrorTest {
    const char* Title;
    void (*Show)();
};

const TErrorTest kErrorTests[] = {
    {"Error 1", [] { ShowErrorDialog(QStringLiteral("Call to error message routine with one string parameter"), 0); }},
    {"Error 2",
     [] {
         ShowErrorDialogTwoTexts(
             QStringLiteral("Call to error message routine with two parameters"),
             QStringLiteral("The second parameter, which would normally be an expansion on the first"), 0);
     }},
    {"Error 3",
     [] {
         ShowErrorDialogWithDebugInfo(
             QStringLiteral("Call to error message routine with three parameters"),
             QStringLiteral("The second parameter, which would normally be an\rexpansion on the message of the first "
                            "parameter."),
             QStringLiteral("The third parameter, will be debug information,\rand quite likely consist of several "
                            "lines.\r\r    Field 1: Value 1\r    Field 2: Value 2\r    Field 3: Value 3\r    Field 4: "
                            "Value 4\r"),
             0);
     }},
    {"Error Short", [] { ShowErrorDialog(QStringLiteral("Hello\r_\r"), 0); }},
    {"Error Long",
     [] {
         ShowErrorDialog(QStringLiteral("Call to error message routine with an unusually long single line of text, "
                                        "which is probably better displayed with word-wrapping at some sensible "
                                        "maximum width.\r_\r"),
                         0);
     }},
};

// Pointers to the live flags, so one list serves both reading and writing. Two channels are left
// out because NPS and Character are reached through functions: entry 0 belongs to box 0, and
// entries 1 to 3 belong to boxes 3 to 5.
std::array<bool*, TKVWDebugPage::kChannelCount - 2> StateChannels()
{
    StartupFlags& flags = GlobalProgramState().Startup;
    return {&flags.DebugParametersDialog, &flags.DebugPackets, &flags.DebugCommands, &flags.DebugGraphics};
}

}  // namespace

TKVWDebugPage::TKVWDebugPage(QWidget* page) : QWidget(page)
{
    setObjectName(QStringLiteral("DebugControls"));
    auto* layout = new QGridLayout(this);
    for (int i = 0; i < kChannelCount; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(kBoxTitles[i]), this);
        layout->addWidget(box, i, 0);
        // It has to be clicked, which setChecked does not emit. With toggled, the first box
        // changed by LoadChannels would store the boxes not yet loaded over their flags.
        connect(box, &QCheckBox::clicked, this, &TKVWDebugPage::StoreChannels);
        FBoxes[static_cast<std::size_t>(i)] = box;
    }
    FIgnoreCRCErrors = new QCheckBox(QStringLiteral("Ignore CRC errors"), this);
    FIgnoreMemoryBoundaryCases = new QCheckBox(QStringLiteral("Ignore memory boundary cases"), this);
    layout->addWidget(FIgnoreCRCErrors, kChannelCount, 0);
    layout->addWidget(FIgnoreMemoryBoundaryCases, kChannelCount + 1, 0);
    int row = 0;
    for (const TErrorTest& test : kErrorTests) {
        auto* button = new QPushButton(QString::fromLatin1(test.Title), this);
        connect(button, &QPushButton::clicked, this, test.Show);
        layout->addWidget(button, row++, 1);
    }
    // The empty row below the last check box takes the spare height and keeps the rows above
    // together at the top.
    layout->setRowStretch(kChannelCount + 2, 1);
    // The page must not have a layout yet, since Qt refuses a second one on the same widget.
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(this);
}

// Until this is called, a click on either box has no effect beyond its tick. Each call adds
// connections, so a second call would run the old and the new handlers.
void TKVWDebugPage::SetOrvoSwitchHandlers(std::function<void(bool)> crcErrors,
                                          std::function<void(bool)> boundaryCases)
{
    connect(FIgnoreCRCErrors, &QCheckBox::clicked, this, std::move(crcErrors));
    connect(FIgnoreMemoryBoundaryCases, &QCheckBox::clicked, this, std::move(boundaryCases));
}

void TKVWDebugPage::LoadChannels()
{
    const auto state = StateChannels();
    // Listed in box order, which puts the two function-backed flags between the first and second
    // state entries.
    const bool states[kChannelCount] = {*state[0], GetNPSDebugFlag(), GetSerialDataDebugFlag(),
                                        *state[1], *state[2],        *state[3]};
    for (int i = 0; i < kChannelCount; ++i)
        FBoxes[static_cast<std::size_t>(i)]->setChecked(states[i]);
}

void TKVWDebugPage::StoreChannels()
{
    const auto state = StateChannels();
    *state[0] = FBoxes[0]->isChecked();
    SetNPSDebugFlag(FBoxes[1]->isChecked());
    SetSerialDataDebugFlag(FBoxes[2]->isChecked());
    *state[1] = FBoxes[3]->isChecked();
    *state[2] = FBoxes[4]->isChecked();
    *state[3] = FBoxes[5]->isChecked();
}

}  // namespace kvw
