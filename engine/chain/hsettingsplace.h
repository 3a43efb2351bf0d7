#ifndef ZELVANE_ENGINE_HSETTINGSPLACE_H
#define ZELVANE_ENGINE_HSETTINGSPLACE_H

#include <QString>

// Where this user's settings live, for the window and zelvane-cli alike.
namespace HSettingsPlace {

// $XDG_CONFIG_HOME/zelvane (by default ~/.config/zelvane); it may not exist yet.
QString dir();

// The configuration file when none is named: quorlin.cfg of the working
// directory where there is one, as it always was; otherwise quorlin.cfg in
// dir(), so that a program started from a menu (in the home directory) never
// writes into the home directory itself. For writing, the settings folder of
// a new user is made first.
QString configFile(bool forWriting = false);

} // namespace HSettingsPlace

#endif
