/*
 * Walks a form's object tree and overwrites captions, titles and hints with their translations.
 * TranslateForm does the window title, then passes each descendant to TranslateComponent, which
 * picks the treatment by the object's class. An integer tag, kept as a dynamic property, selects
 * the string-table text; group boxes and tab widgets with tag 0 count as untagged and have their
 * present texts translated instead.
 */
#include "foundation/ui/KVWTranslationForms.h"

#include "foundation/KVWTranslationRoutines.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVariant>

namespace kvw {
namespace {

QStringList TaggedParts(const QObject* object)
{
    return TranslateTextItems(TagOf(object));
}

QList<QRadioButton*> RadioItems(const QGroupBox* group)
{
    // Direct children only, so the buttons of a nested group box do not use up this group's parts.
    // Their order decides which part each one gets.
    return group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

void TranslateGroupBox(QGroupBox* group)
{
    const QList<QRadioButton*> items = RadioItems(group);
    if (TagOf(group) == 0 || items.isEmpty()) {
        group->setTitle(Translate(group->title()));
        return;
    }
    const QStringList parts = TaggedParts(group);
    // Part 0 is the caption, so button i takes part i + 1. With "A|B|C" the box becomes A and its
    // first two buttons B and C; a third gets an empty text, because value() returns one past the
    // end.
    group->setTitle(parts.value(0));
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setText(parts.value(i + 1));
    }
}

void TranslateTabs(QTabWidget* tabs)
{
    if (TagOf(tabs) == 0) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setTabText(i, Translate(tabs->tabText(i)));
        }
        return;
    }
    const QStringList parts = TaggedParts(tabs);
    // There is no caption part here: page i takes part i. Pages beyond the last part keep their
    // titles, unlike radio buttons.
    for (int i = 0; i < tabs->count() && i < parts.size(); ++i) {
        tabs->setTabText(i, parts.at(i));
    }
}

void TranslateTreeItem(QTreeWidgetItem* item)
{
    // toInt() on a missing value would give 0, which could not be told from a stored index 0; -1
    // marks the item as having none.
    const QVariant index = item->data(0, kTreeNodeImageIndexRole);
    item->setText(0, TranslateText(item->text(0), index.isValid() ? index.toInt() : -1));
    for (int i = 0; i < item->childCount(); ++i) {
        TranslateTreeItem(item->child(i));
    }
}

void TranslateComponent(QObject* object)
{
    // The first match wins, so derived classes must stand before their bases: QToolButton before
    // QAbstractButton, QTreeWidget and QLabel before QFrame. With QFrame first, a label would have
    // its tooltip translated and not its text.
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(TranslateText(action->text(), TagOf(action)));
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        menu->setTitle(TranslateText(menu->title(), TagOf(menu)));
    } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
        TranslateGroupBox(group);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
        TranslateTabs(tabs);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(object)) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            TranslateTreeItem(tree->topLevelItem(i));
        }
    } else if (auto* speedButton = qobject_cast<QToolButton*>(object)) {
        speedButton->setToolTip(Translate(speedButton->toolTip()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setText(TranslateText(button->text(), TagOf(button)));
    } else if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setText(Translate(label->text()));
    } else if (auto* toolBar = qobject_cast<QToolBar*>(object)) {
        toolBar->setWindowTitle(Translate(toolBar->windowTitle()));
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(object)) {
        spin->setToolTip(Translate(spin->toolTip()));
    } else if (auto* panel = qobject_cast<QFrame*>(object)) {
        panel->setToolTip(Translate(panel->toolTip()));
    }
}

}  // namespace

int TagOf(const QObject* object)
{
    // A property that is missing or not a number also gives 0.
    return object != nullptr ? object->property(kTagProperty).toInt() : 0;
}

void SetTag(QObject* object, int tag)
{
    object->setProperty(kTagProperty, tag);
}

void TranslateForm(QWidget* form)
{
    form->setWindowTitle(TranslateText(form->windowTitle(), TagOf(form)));
    // Children come in creation order, each before its own children.
    for (QObject* component : form->findChildren<QObject*>()) {
        // A radio button of a tagged group comes by here after its group has set its text, and is
        // then translated again by its own tag.
        TranslateComponent(component);
    }
}

}  // namespace kvw
