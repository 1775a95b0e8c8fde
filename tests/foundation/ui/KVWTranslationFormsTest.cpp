/*
 * Builds a dialog with many kinds of widget, translates it in one call and reads the texts back.
 * Tags and a tree node's image index choose entries in the translation tables; widgets without a
 * tag keep their own text apart from a trailing underscore, which is removed. The language is
 * shared by the whole process and must be set before the form is translated, and the German test
 * sets it back to English afterwards.
 */
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ui/KVWTranslationForms.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// An options-like form: a caption by tag, a language radio group, a tabbed notebook, a tree and
// plain captions and hints.
struct TestForm {
    // Declared first because the widgets below take it as their parent when they are initialised.
    // It also owns them, so the struct has nothing to delete.
    QDialog form;
    QGroupBox* languages = new QGroupBox("Language", &form);
    QGroupBox* units = new QGroupBox("Units", &form);
    QGroupBox* plain = new QGroupBox("Plain box_", &form);
    QTabWidget* notebook = new QTabWidget(&form);
    QTabWidget* sheets = new QTabWidget(&form);
    QTreeWidget* tree = new QTreeWidget(&form);
    QLabel* label = new QLabel("Serial number_", &form);
    QCheckBox* check = new QCheckBox("Keep_", &form);
    QPushButton* button = new QPushButton("&OK", &form);
    QToolButton* speed = new QToolButton(&form);
    QSpinBox* spin = new QSpinBox(&form);
    QMenu* menu = new QMenu("&File_", &form);
    QAction* action = menu->addAction("&Open File_");
    QList<QRadioButton*> languageItems;
    QList<QRadioButton*> unitItems;

    // Fills the form with placeholder texts such as "item 3" or "page", so a text that was not
    // replaced is easy to spot.
    TestForm()
    {
        form.setWindowTitle("Options");
        // Tags are given to some widgets and not to others of the same kind: `notebook` and
        // `sheets` are both tab widgets, but just the first takes its captions from an entry.
        SetTag(&form, 1205);
        SetTag(languages, 270);
        SetTag(units, 260);
        SetTag(notebook, 400);
        for (int i = 0; i < 9; ++i) {
            languageItems << new QRadioButton(QString("item %1").arg(i), languages);
        }
        // Two buttons more than the entry has names, to show what happens to the surplus.
        for (int i = 0; i < 4; ++i) {
            unitItems << new QRadioButton("unit", units);
        }
        new QRadioButton("lonely_", plain);
        for (int i = 0; i < 3; ++i) {
            notebook->addTab(new QWidget, "page");
            sheets->addTab(new QWidget, QString("Sheet %1_").arg(i));
        }
        auto* root = new QTreeWidgetItem(tree, QStringList{"Months"});
        auto* january = new QTreeWidgetItem(root, QStringList{"Month 1"});
        // The node for January is found by this number and not by its text. The root has no such
        // number and keeps "Months".
        january->setData(0, kTreeNodeImageIndexRole, 1310);
        speed->setToolTip("Zoom_");
        spin->setToolTip("Period_");
    }
};

// Covers both fallbacks: a text with no German entry appears in English, and so does a single
// empty item within a German entry.
TEST(TranslationForms, GermanFormByTagsAndPlainTexts)
{
    SetCurrentLanguage(5);
    TestForm f;
    TranslateForm(&f.form);

    EXPECT_EQ(f.form.windowTitle(), "Print Kelvanorix Data") << "no German entry: English";
    EXPECT_EQ(f.languages->title(), "Sprache");
    // The items the German entry leaves empty keep their English names.
    const QStringList expected{"Regionale Einstellungen verwenden", "Englisch", "Spanisch", QString::fromUtf8("Franz\xC3\xB6sisch"),
                               QString::fromUtf8("Niederl\xC3\xA4ndisch"), "Deutsch", "Portuguese", "Italian", "Schwedisch"};
    // The order of the buttons decides which name they get: the first part goes to the button
    // added first.
    for (qsizetype i = 0; i < f.languageItems.size(); ++i) {
        EXPECT_EQ(f.languageItems[i]->text(), expected[i]) << i;
    }
    // Fewer parts than items: the rest are empty.
    EXPECT_EQ(f.units->title(), "Units");
    // The entry has two names for four buttons, so the last two lose their "unit" text and become
    // empty.
    EXPECT_EQ(f.unitItems[0]->text(), "Celsius");
    EXPECT_EQ(f.unitItems[1]->text(), "Fahrenheit");
    EXPECT_EQ(f.unitItems[2]->text(), "");
    EXPECT_EQ(f.unitItems[3]->text(), "");
    EXPECT_EQ(f.plain->title(), "Plain box");

    EXPECT_EQ(f.notebook->tabText(0), "COM Port");
    EXPECT_EQ(f.notebook->tabText(1), "Summary");
    EXPECT_EQ(f.notebook->tabText(2), "Statistics");
    // An untagged tab keeps its own caption, without the underscore.
    EXPECT_EQ(f.sheets->tabText(2), "Sheet 2");
    EXPECT_EQ(f.tree->topLevelItem(0)->text(0), "Months");
    EXPECT_EQ(f.tree->topLevelItem(0)->child(0)->text(0), "Januar");

    struct Case {
        QString actual;
        const char* expected;
    } const plainTexts[] = {
        {f.label->text(), "Serial number"}, {f.check->text(), "Keep"},  {f.button->text(), "&OK"},
        {f.speed->toolTip(), "Zoom"},       {f.spin->toolTip(), "Period"}, {f.menu->title(), "&File"},
        {f.action->text(), "&Open File"},
    };
    // The ampersand that marks the shortcut key stays in place, and "&OK", which has no
    // underscore, is unchanged.
    for (const auto& c : plainTexts) {
        EXPECT_EQ(c.actual, c.expected);
    }
    // Later tests expect English.
    SetCurrentLanguage(1);
}

// English goes through the tables as well: "item 6" becomes "Portuguese" and "Month 1" becomes
// "January", so the texts set in the form are not what the user sees.
TEST(TranslationForms, EnglishRadioGroupFromItsTag)
{
    SetCurrentLanguage(1);
    TestForm f;
    TranslateForm(&f.form);
    EXPECT_EQ(f.languages->title(), "Language");
    EXPECT_EQ(f.languageItems[6]->text(), "Portuguese");
    EXPECT_EQ(f.languageItems[8]->text(), "Swedish");
    EXPECT_EQ(f.tree->topLevelItem(0)->child(0)->text(0), "January");
}

}  // namespace
}  // namespace kvw
