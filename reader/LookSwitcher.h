// LookSwitcher: the program's look for the run ("Оформление" in the pop-up menu): one
// palette for every window, and the system's look following the desktop's light or dark
// preference while the program runs. Nothing is stored.
#pragma once

#include "LookPalette.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

#include <functional>

class QActionGroup;
class QMenu;
class QTimer;

class LookSwitcher : public QObject
{
    Q_OBJECT
public:
    // Reads the platform's palette as it is at this moment (before any look is applied)
    // and applies the system's look.
    explicit LookSwitcher(QObject *parent = nullptr);
    ~LookSwitcher() override;

    Look look() const { return m_look; }
    void setLook(Look look);
    // The palette the program shows now.
    QPalette shownPalette() const;
    // Whether the desktop prefers dark windows, as last read.
    bool systemPrefersDark() const { return m_systemDark; }

    // Adds the submenu "Оформление" with the four looks, the one shown checked.
    QMenu *addMenu(QMenu *menu);

    // How the desktop's preference is read: on Windows the apps' light or dark setting,
    // elsewhere (and where Windows has no such setting) whether the platform's palette is
    // dark. Replaceable, for tests.
    std::function<bool(const QPalette &platform)> readSystemPreference;
    static bool platformPrefersDark(const QPalette &platform);

signals:
    void lookChanged(Look look);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    void systemChanged();

    Look m_look = Look::System;
    QPalette m_platform;
    bool m_systemDark = false;
    bool m_applying = false;
    bool m_ownPalette = false;  // the application palette is one of ours
    QString m_platformStyle;    // the style the program started with
    QTimer *m_systemCheck;
    QPointer<QActionGroup> m_actions;
};
