#pragma once

namespace zelt {

// Tells the window framework which windows this program has: the title-bar popup's change-log
// viewer and parameter editor, and the main window's child windows.
void registrarJanelasDoPrograma();

} // namespace zelt
