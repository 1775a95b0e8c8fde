/*
 * Lets a comma-separated text in a history combo be edited with one entry per line. The button
 * copies the text into a modal editor, turning commas into line breaks. On OK the lines are joined
 * again and go back through SetText, which also enters them into an attached history; Cancel
 * changes nothing. The two conversion functions keep no state.
 */
#include "controls/MultiLineComboFrame.h"

#include "controls/ControlHelpers.h"
#include "controls/HistoryComboFrame.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvw {

// Splits at each comma without regard to quotes, and blanks stay: "a, b" becomes the lines "a" and
// " b".
QString CommaListToLines(const QString& list)
{
    return QString(list).replace(u',', u'\n');
}

QString LinesToCommaList(const QString& lines)
{
    // The two-character line break is replaced first; otherwise its "\r" would be left in front of
    // the comma.
    QString list = QString(lines).replace(QLatin1String("\r\n"), QLatin1String(",")).replace(u'\n', u',');
    // Empty lines at the end vanish, but one in the middle stays as an empty entry: "a\n\nb\n\n"
    // becomes "a,,b,," and then "a,,b".
    while (list.endsWith(u','))
        list.chop(1);
    return list;
}

TMultiLineComboEditorForm::TMultiLineComboEditorForm(QWidget* owner)
    : QDialog(owner), FMultiLineMemo(new QPlainTextEdit(this)), FOKButton(new QPushButton(QStringLiteral("OK"), this)),
      FCancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
    FMultiLineMemo->setObjectName(QStringLiteral("MultiLineMemo"));
    FOKButton->setObjectName(QStringLiteral("OKButton"));
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Neither button is the default, so Enter starts a new line in the memo.
    for (QPushButton* button : {FOKButton, FCancelButton}) {
        // Push buttons in a dialog are auto-default from the start, so clearing the default flag
        // alone would still let Enter press one.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Created without a parent; addLayout below hands it over to the dialog's main layout.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOKButton);
    buttons->addWidget(FCancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FMultiLineMemo);
    layout->addLayout(buttons);
    connect(FOKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TMultiLineComboFrame::TMultiLineComboFrame(QWidget* parent)
    : QFrame(parent), FHistoryComboFrame1(new THistoryComboFrame(this)), FEditLinesButton(new QToolButton(this))
{
    FEditLinesButton->setObjectName(QStringLiteral("EditLinesButton"));
    FEditLinesButton->setText(QStringLiteral("..."));
    FEditLinesButton->setToolTip(QStringLiteral("Enter List"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(FHistoryComboFrame1, 1);
    layout->addWidget(FEditLinesButton);
    connect(FEditLinesButton, &QToolButton::clicked, this, &TMultiLineComboFrame::EditLinesButtonClick);
}

void TMultiLineComboFrame::SetText(const QString& text)
{
    FHistoryComboFrame1->SetText(text);
}

QString TMultiLineComboFrame::GetText() const
{
    return FHistoryComboFrame1->GetText();
}

void TMultiLineComboFrame::AttachHistory(QStringList* entries, std::uint16_t maximum)
{
    FHistoryComboFrame1->AttachHistory(entries, maximum);
}

void TMultiLineComboFrame::SetEnabled(bool enabled)
{
    FHistoryComboFrame1->SetEnabled(enabled);
    FEditLinesButton->setEnabled(enabled);
}

void TMultiLineComboFrame::EditLinesButtonClick()
{
    // Lives on the stack for one edit, so the memo must be read before the method returns. The
    // top-level window as owner makes the dialog modal over it.
    TMultiLineComboEditorForm editor(window());
    // The tool tip doubles as the dialog title, so an owner who changes it changes both.
    editor.setWindowTitle(FEditLinesButton->toolTip());
    editor.MultiLineMemo()->setPlainText(CommaListToLines(GetText()));
    if (editor.exec() == QDialog::Accepted)
        SetText(LinesToCommaList(editor.MultiLineMemo()->toPlainText()));
}

} // namespace kvw
