// Applying the looks to the whole program and following the desktop's preference.
#include "LookSwitcher.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

LookSwitcher::LookSwitcher(QObject *parent)
    : QObject(parent),
      readSystemPreference(&LookSwitcher::platformPrefersDark),
      m_platform(QApplication::palette()),
      m_platformStyle(QApplication::style()->name()),
      m_systemCheck(new QTimer(this))
{
    // A change of the desktop's theme comes as several events to every window; it is read
    // once they are all in.
    m_systemCheck->setSingleShot(true);
    m_systemCheck->setInterval(0);
    connect(m_systemCheck, &QTimer::timeout, this, &LookSwitcher::systemChanged);
    m_systemDark = readSystemPreference(m_platform);
    qApp->installEventFilter(this);
    apply();
}

LookSwitcher::~LookSwitcher() = default;

bool LookSwitcher::platformPrefersDark(const QPalette &platform)
{
#ifdef Q_OS_WIN
    // The apps' setting, read with the registry's own read call: QSettings would create the
    // key where it is missing, and the program writes nothing.
    DWORD light = 1;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size)
        == ERROR_SUCCESS)
        return light == 0;
#endif
    return LookPalette::isDark(platform);
}

void LookSwitcher::setLook(Look look)
{
    if (look == m_look)
        return;
    m_look = look;
    apply();
    emit lookChanged(look);
}

QPalette LookSwitcher::shownPalette() const
{
    return LookPalette::palette(m_look, m_platform, m_systemDark);
}

void LookSwitcher::apply()
{
    m_applying = true;
    const QPalette shown = shownPalette();
    // Windows' own style draws its controls in the system's colours whatever the palette
    // says; a palette of ours is drawn by Fusion there.
    const bool nativeStyle = m_platformStyle.startsWith(u"windows", Qt::CaseInsensitive);
    const bool fusion = nativeStyle && !(m_look == Look::System && !m_systemDark);
    if (nativeStyle && (QApplication::style()->name().compare(u"fusion", Qt::CaseInsensitive) == 0) != fusion) {
        if (QStyle *style = QStyleFactory::create(fusion ? QStringLiteral("Fusion") : m_platformStyle))
            QApplication::setStyle(style);
    }
    QApplication::setPalette(shown);
    m_ownPalette = true;
    m_applying = false;
    if (m_actions) {
        const QList<QAction *> actions = m_actions->actions();
        if (int(m_look) < actions.size())
            actions[int(m_look)]->setChecked(true);
    }
}

// The desktop's theme changed: its palette is read afresh (with ours taken away for the
// moment), and the system's look follows it.
void LookSwitcher::systemChanged()
{
    m_applying = true;
    if (m_ownPalette) {
        // A palette that sets no role gives the platform's own back.
        QPalette none(Qt::black);
        none.setResolveMask(0);
        QApplication::setPalette(none);
    }
    m_platform = QApplication::palette();
    m_applying = false;
    m_systemDark = readSystemPreference(m_platform);
    apply();
}

bool LookSwitcher::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_applying
        && (event->type() == QEvent::ThemeChange
            || (event->type() == QEvent::ApplicationPaletteChange && watched == qApp)))
        m_systemCheck->start();
    return QObject::eventFilter(watched, event);
}

QMenu *LookSwitcher::addMenu(QMenu *menu)
{
    QMenu *looks = menu->addMenu(QStringLiteral("Оформление"));
    // A pop-up is a window of its own and would take the application's font.
    looks->setFont(menu->font());
    m_actions = new QActionGroup(looks);
    for (int i = 0; i < LookPalette::LookCount; ++i) {
        const Look look = Look(i);
        QAction *action = looks->addAction(LookPalette::name(look));
        action->setCheckable(true);
        action->setChecked(look == m_look);
        m_actions->addAction(action);
        // As the menu's other commands, it runs once the press that opened the menu is done.
        connect(
            action, &QAction::triggered, this, [this, look] { setLook(look); }, Qt::QueuedConnection);
    }
    return looks;
}
