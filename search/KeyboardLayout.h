// KeyboardLayout: switches text input to the Russian layout when the dialog is shown,
// using only the layouts the user has already configured.
#pragma once

class KeyboardLayout
{
public:
    // Makes the Russian layout the active one when the user's keyboard configuration has
    // one (an XKB group on X11, an installed layout on Windows). Returns true when it did.
    // Adds no layout and changes no configuration; the previous layout is not restored
    // later. On a platform without such a switch (no X server, Wayland, offscreen) it
    // does nothing and returns false.
    static bool activateRussian();
};
