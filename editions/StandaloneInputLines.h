#pragma once

// Edition A's editor in a standalone application: the process's input picker, installed when the
// first editor opens (through the editor's standalone hook), answers the input menu's hook
// (editormenus::standaloneInputPicker), so that the menu lists the device's inputs. In a plug-in
// nothing is installed and the menu keeps the plug-in's input lines. Message thread only.
namespace kestruneamp
{
void connectStandaloneInputPicker();
} // namespace kestruneamp
