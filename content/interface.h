#pragma once
// The interface of the main scene: the HUD canvas with UIMgr and its widgets, the dialog
// canvas with its backdrop and DialogMgr, and the overlay canvas with the load transition and
// the screen message; and the templates of the dialogs around the levels.

#include <memory>
#include <vector>

class Scene;
class Template;

/// Builds the three canvases into scene (inside its build scope).
void BuildInterface(Scene& scene);

/// The dialog templates of Const.Dialogs: LevelCompletedDialog_Full and LevelFailedDialog.
std::vector<std::shared_ptr<const Template>> LevelDialogTemplates();
