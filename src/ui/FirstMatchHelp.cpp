/*
 * Fills the help card with the controls of the device in use and opens it once by itself. Update
 * watches for the first touch, the closing key and the first day of a match; Show and Close can
 * also be called from outside. Refresh writes the texts at the start, on the switch to touch and
 * at each Show.
 */
#include "ui/FirstMatchHelp.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "session/PlayerManager.h"

namespace hollow {

HOLLOW_TYPE(FirstMatchHelp) {
  t.Field("panel", &FirstMatchHelp::panel)
      .Field("goalText", &FirstMatchHelp::goalText)
      .Field("keys", &FirstMatchHelp::keys)
      .Field("actions", &FirstMatchHelp::actions)
      .Field("footerText", &FirstMatchHelp::footerText)
      .Operation("Show", &FirstMatchHelp::Show)
      .Operation("Close", &FirstMatchHelp::Close);
}

std::vector<FirstMatchHelp::Control> FirstMatchHelp::Controls(bool touch) {
  if (touch)
    return {{"Stick", "move"},    {"Drag", "look"}, {"RUN", "run"},         {"CROUCH", "crouch"},
            {"USE", "use, hide"}, {"DROP", "drop"}, {"PLAYERS", "players"}, {"CHAT", "chat"}};
  return {{"W A S D", "move"}, {"Mouse", "look"}, {"Shift", "run"},    {"C", "crouch"},
          {"E", "use, hide"},  {"Q", "drop"},     {"1 2 3", "emotes"}, {"Tab", "players"},
          {"Enter", "chat"},   {"Esc", "pause"}};
}

std::string FirstMatchHelp::Footer(bool touch) {
  if (touch) return "HELP in the pause menu shows this again.";
  return "On a touch screen: the stick, drag to look, RUN, CROUCH, USE.\n"
         "Space closes this; HELP in the pause menu shows it again.";
}

void FirstMatchHelp::Start() {
  Refresh();
}

void FirstMatchHelp::Update() {
  const Input& input = world()->input();
  // The switch goes one way: once a touch was seen, the help keeps the touch controls, even if a
  // keyboard is used later.
  if (!touch_ && input.touchSeen()) {
    touch_ = true;
    Refresh();
  }
  if (shown() && input.GetKeyDown(KeyCode::Space)) Close();
  // The match begins with its first day; a scene merely loaded is no match.
  PlayerManager* director = PlayerManager::instance;
  // While there is no director or no day yet, the check is repeated next frame; after that it is
  // done once per component, whatever the stored setting says.
  if (firstDayChecked_ || !director || director->currentDay < 1) return;
  firstDayChecked_ = true;
  Prefs& prefs = world()->prefs();
  if (prefs.GetInt(kSeenKey, 0) != 0) return;
  // Stored at once: a match that crashes does not show it a second time either.
  prefs.SetInt(kSeenKey, 1);
  prefs.Save();
  Show();
}

void FirstMatchHelp::Show() {
  Refresh();
  if (Object* card = panel.get())
    card->SetActive(true);
  else
    log().Warning(describe() + ": no panel; the help cannot be shown");
}

void FirstMatchHelp::Close() {
  if (Object* card = panel.get()) card->SetActive(false);
}

void FirstMatchHelp::Refresh() {
  if (Text* t = goalText.get()) t->SetText(kGoal);
  if (Text* t = footerText.get()) t->SetText(Footer(touch_));
  // The controls in even shares down the columns, the first column the longer.
  std::vector<Control> controls = Controls(touch_);
  // A column needs both its texts, so a surplus entry in either list is left alone.
  size_t columns = std::min(keys.size(), actions.size());
  // Rounds up: 10 controls in 2 columns give 5 rows, 8 in 3 give 3 rows and columns of 3, 3 and 2.
  // Without columns the division is skipped.
  size_t rows = columns ? (controls.size() + columns - 1) / columns : 0;
  for (size_t c = 0; c < columns; ++c) {
    std::string keyLines, actionLines;
    for (size_t i = c * rows; i < std::min(controls.size(), (c + 1) * rows); ++i) {
      keyLines += (keyLines.empty() ? "" : "\n") + controls[i].key;
      actionLines += (actionLines.empty() ? "" : "\n") + controls[i].action;
    }
    // Set even when the column got no controls, which clears what an earlier fill left there.
    if (Text* t = keys[c].get()) t->SetText(keyLines);
    if (Text* t = actions[c].get()) t->SetText(actionLines);
  }
}

}  // namespace hollow
