#pragma once
// Qt's messages, less the ones that say nothing to a user of this program.

namespace ostrel {

// Drops Qt's "This plugin does not support propagateSizeHints()", which platform plug-ins
// without a window manager (offscreen, the screenshot's) print whenever a shown window's size
// limits change; every other message goes to the handler that was in place before.
void InstallQtMessageFilter();

}  // namespace ostrel
