#include "app/window/commandkeys.h"

#include "res/menus.h"
#include "res/resource.h"

#include <QKeyEvent>

namespace
{

constexpr int kFunctionKeys = 24;

// Letters and digits have the same code in both; function keys count from their first.
int QtKeyOf(std::uint16_t virtualKey)
{
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + kFunctionKeys) {
        return Qt::Key_F1 + (virtualKey - VK_F1);
    }
    return virtualKey;
}

std::uint16_t VirtualKeyOf(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeys) {
        return static_cast<std::uint16_t>(VK_F1 + (qtKey - Qt::Key_F1));
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return static_cast<std::uint16_t>(qtKey);
    }
    return 0;
}

} // namespace

QKeySequence CommandKeySequence(CommandKey key)
{
    Qt::KeyboardModifiers modifiers;
    if (key.modifiers & FSHIFT) {
        modifiers |= Qt::ShiftModifier;
    }
    if (key.modifiers & FCONTROL) {
        modifiers |= Qt::ControlModifier;
    }
    if (key.modifiers & FALT) {
        modifiers |= Qt::AltModifier;
    }
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(QtKeyOf(key.key))));
}

int AcceleratorCommand(const QKeyEvent& event)
{
    const std::uint16_t virtualKey = VirtualKeyOf(event.key());
    if (virtualKey == 0 || event.isAutoRepeat()) {
        return 0;
    }
    std::uint8_t modifiers = 0;
    if (event.modifiers() & Qt::ShiftModifier) {
        modifiers |= FSHIFT;
    }
    if (event.modifiers() & Qt::ControlModifier) {
        modifiers |= FCONTROL;
    }
    if (event.modifiers() & Qt::AltModifier) {
        modifiers |= FALT;
    }
    for (const Accelerator& accelerator : LoadAccelerators(IDR_MAINFRAME)) {
        if ((accelerator.flags & FVIRTKEY) && accelerator.key == virtualKey &&
            (accelerator.flags & (FSHIFT | FCONTROL | FALT)) == modifiers) {
            return accelerator.command;
        }
    }
    return 0;
}
