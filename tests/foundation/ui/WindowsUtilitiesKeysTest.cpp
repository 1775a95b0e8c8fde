#include "foundation/ui/WindowsUtilitiesKeys.h"

#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Records the key events it receives as "+key" and "-key".
class KeyRecorder : public QWidget {
public:
    QStringList events;

protected:
    void keyPressEvent(QKeyEvent* event) override { events << Describe('+', event); }
    void keyReleaseEvent(QKeyEvent* event) override { events << Describe('-', event); }

private:
    static QString Describe(char direction, const QKeyEvent* event)
    {
        QString text = QString(QChar(direction)) + QKeySequence(event->key()).toString();
        if (event->modifiers().testFlag(Qt::KeypadModifier)) {
            text += " keypad";
        }
        if (event->modifiers().testFlag(Qt::ControlModifier) && event->key() == Qt::Key_A) {
            text += " with Control";
        }
        return text;
    }
};

TEST(WindowsUtilitiesKeys, StrokesPressModifiersAroundTheKey)
{
    struct Case {
        int modifiers;
        bool extended;
        QStringList events;
    } const cases[] = {
        {0, false, {"+A", "-A"}},
        {kKeyStrokeShift | kKeyStrokeAlt | kKeyStrokeCtrl, false,
         {"+Control", "+Shift", "+Alt", "+A with Control", "-A with Control", "-Alt", "-Shift", "-Control"}},
        {kKeyStrokeAlt, true, {"+Alt", "+A keypad", "-A keypad", "-Alt"}},
    };
    // Without a display no key is down; read before sending, since the offscreen platform
    // remembers the modifiers of the last synthesised press.
    EXPECT_FALSE(IsShiftKeyDown());
    EXPECT_FALSE(IsCtrlKeyDown());
    EXPECT_FALSE(IsAltKeyDown());
    EXPECT_FALSE(IsCapsLockOn());
    for (const auto& c : cases) {
        KeyRecorder recorder;
        SendKeyStroke(Qt::Key_A, c.modifiers, c.extended, &recorder);
        EXPECT_EQ(recorder.events, c.events) << c.modifiers;
    }
}

}  // namespace
}  // namespace kvw
