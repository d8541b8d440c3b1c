#pragma once

#include "UiExport.h"

#include <QChar>

class QKeyEvent;

namespace talix::ui {

// The character a key press hands to the key-press (character) handlers: Enter '\r',
// Esc 27, Backspace 8, Ctrl+letter its control code (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24),
// printable text as typed. Null for keys that type no character (arrows, F-keys, Tab).
TALIXUI_EXPORT QChar keyPressChar(const QKeyEvent* event);

// The Enter key, from the main keyboard or the keypad.
inline bool isEnterKey(int key)
{
    return key == 0x01000004 /* Qt::Key_Return */ || key == 0x01000005 /* Qt::Key_Enter */;
}

} // namespace talix::ui
