#pragma once
// What every window of the program shares, set once on the application: Qt's
// own texts in Spanish (file dialogs, context menus, standard buttons) and the
// program's icon.

class QApplication;

namespace holdara {

// Loads Qt's Spanish translation whatever the locale says (the suite is
// Spanish) and gives every window the program's icon.
// Returns whether the translation was found.
bool PrepararAplicacionQt(QApplication& app);

}  // namespace holdara
