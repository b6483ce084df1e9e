#pragma once

class QMenuBar;
class QObject;

namespace zelt {

// Enables exactly the menu items the signed-in user's groups grant (plus the exit item); group
// MASTER and the support user see everything; a consultation session gets every item disabled.
// A database error while reading the grants propagates before the menu is touched.
void AplicarPermissoes(QMenuBar* menu, QObject* dono);

} // namespace zelt
