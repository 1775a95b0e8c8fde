/*
 * Builds a dialog with a read-only text box above a Close button; it stays empty until SetLine
 * fills it, and each further call replaces title and text, so one window can serve many events.
 */
#include "shell/EventLogEntryView.h"

#include "shell/EventLogViewerModel.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kvw {

namespace {

constexpr int kInitialWidth = 560;
constexpr int kInitialHeight = 320;

}  // namespace

TEventLogEntryView::TEventLogEntryView(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EventLogEntryView"));
    FText = new QPlainTextEdit(this);
    FText->setReadOnly(true);
    FText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaks between words where possible and inside a word otherwise, so a long run without
    // blanks still fits the width and needs no sideways scrolling.
    FText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    FText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FText, 1);
    layout->addWidget(buttons);
    resize(kInitialWidth, kInitialHeight);
}

void TEventLogEntryView::SetLine(const QString& line, int64_t lineNumber)
{
    setWindowTitle(QStringLiteral("Event Line %1").arg(lineNumber));
    FText->setPlainText(EventEntryText(line));
}

QString TEventLogEntryView::Text() const
{
    return FText->toPlainText();
}

}  // namespace kvw
