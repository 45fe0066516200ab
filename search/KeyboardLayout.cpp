// The X11 side of the input-layout switch: the Russian group of the XKB keymap, if the
// user has one, becomes the locked group.
#include "KeyboardLayout.h"

#ifdef TARVEL_HAVE_X11
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <X11/XKBlib.h>
#include <X11/extensions/XKBstr.h>

namespace {

// The group (0-based) in which the keymap's symbols name places a Russian layout, e.g.
// "pc+us+ru:2+inet(evdev)" gives 1; -1 when there is none.
int russianGroupFromSymbols(const QString &symbols)
{
    for (const QString &part : symbols.split(u'+', Qt::SkipEmptyParts)) {
        QString layout = part;
        int group = 1;
        if (const qsizetype colon = layout.indexOf(u':'); colon >= 0) {
            bool ok = false;
            group = layout.mid(colon + 1).toInt(&ok);
            if (!ok)
                continue;
            layout.truncate(colon);
        }
        if (const qsizetype paren = layout.indexOf(u'('); paren >= 0)
            layout.truncate(paren);
        if (layout == u"ru" && group >= 1 && group <= XkbNumKbdGroups)
            return group - 1;
    }
    return -1;
}

QString atomName(Display *display, Atom atom)
{
    if (atom == None)
        return {};
    char *name = XGetAtomName(display, atom);
    if (!name)
        return {};
    const QString result = QString::fromLatin1(name);
    XFree(name);
    return result;
}

int russianGroup(Display *display)
{
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard)
        return -1;
    int group = -1;
    if (XkbGetNames(display, XkbSymbolsNameMask | XkbGroupNamesMask, keyboard) == Success && keyboard->names) {
        group = russianGroupFromSymbols(atomName(display, keyboard->names->symbols));
        // Keymaps not made by setxkbmap may lack a parsable symbols name; their group
        // names still say which layout each group holds.
        for (int i = 0; group < 0 && i < XkbNumKbdGroups; ++i) {
            if (atomName(display, keyboard->names->groups[i]).startsWith(u"Russian"))
                group = i;
        }
        // The keymap may hold fewer groups than the names list.
        XkbGetControls(display, XkbGroupsWrapMask, keyboard);
        if (keyboard->ctrls && group >= keyboard->ctrls->num_groups)
            group = -1;
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return group;
}

} // namespace

bool KeyboardLayout::activateRussian()
{
    if (QGuiApplication::platformName() != u"xcb")
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    const int group = russianGroup(display);
    if (group < 0)
        return false;
    if (!XkbLockGroup(display, XkbUseCoreKbd, unsigned(group)))
        return false;
    XFlush(display);
    return true;
}

#else

bool KeyboardLayout::activateRussian() { return false; }

#endif
