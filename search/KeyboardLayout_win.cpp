// The Windows side of the input-layout switch: of the layouts the user has installed
// (GetKeyboardLayoutList), the first Russian one becomes the active layout of the thread
// (ActivateKeyboardLayout). No layout is loaded, so none is added to the user's list.
#include "KeyboardLayout.h"

#include <QGuiApplication>

#include <vector>

#include <windows.h>

bool KeyboardLayout::activateRussian()
{
    if (QGuiApplication::platformName() != u"windows")
        return false;
    const int count = GetKeyboardLayoutList(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<HKL> layouts(size_t(count), nullptr);
    const int filled = GetKeyboardLayoutList(count, layouts.data());
    for (int i = 0; i < filled; ++i) {
        // The low word of a layout handle is its language identifier.
        const auto language = LANGID(reinterpret_cast<UINT_PTR>(layouts[size_t(i)]) & 0xFFFF);
        if (PRIMARYLANGID(language) == LANG_RUSSIAN)
            return ActivateKeyboardLayout(layouts[size_t(i)], 0) != nullptr;
    }
    return false;
}
