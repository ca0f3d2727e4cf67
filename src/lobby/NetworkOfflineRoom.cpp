/*
 * Builds the offline form's map picker and keeps the choice made in it. Awake loads the catalogue
 * that Start turns into buttons, so that order matters; each button is given its map and this
 * form, and SetMap records the chosen map, shows it and hides the picker.
 */
#include "lobby/NetworkOfflineRoom.h"

#include <algorithm>

#include "lobby/MapUIButton.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(NetworkOfflineRoom) {
  t.Field("mapParent", &NetworkOfflineRoom::mapParent)
      .Field("mapPrefab", &NetworkOfflineRoom::mapPrefab)
      .Field("mapShowcase", &NetworkOfflineRoom::mapShowcase)
      .Field("mapName", &NetworkOfflineRoom::mapName)
      .Field("gameMode", &NetworkOfflineRoom::gameMode)
      .Field("bots", &NetworkOfflineRoom::bots);
  t.Operation("AskForMap", &NetworkOfflineRoom::AskForMap);
}

void NetworkOfflineRoom::Awake() {
  MapData = hollow::MapData::FromContent(*world(), describe());
}

int32_t NetworkOfflineRoom::BotCount() const {
  // Limits the count to 0 to 3: a value of 7 gives 3, and a missing control gives 0.
  return bots ? std::clamp(bots->value, 0, 3) : 0;
}

void NetworkOfflineRoom::Start() {
  SetMapButtons();
}

void NetworkOfflineRoom::SetMapButtons() {
  Map.reset();
  Object* parent = mapParent.get();
  if (!parent) {
    log().Warning(describe() + ": no mapParent; no map buttons");
    return;
  }
  for (const hollow::Map& map : MapData.Data) {
    Object* button = world()->Instantiate(mapPrefab, {}, math::Identity(), parent->transform());
    auto* ui = button ? button->GetComponent<MapUIButton>() : nullptr;
    if (!ui) {
      log().Error(describe() + ": the map button \"" + mapPrefab + "\" has no MapUIButton");
      if (button) world()->Destroy(button);
      // Every button comes from the same template, so the first failure ends the loop.
      return;
    }
    button->transform()->setLocalRotation(math::Identity());
    ui->SetOffline(map, this);
  }
}

void NetworkOfflineRoom::SetMap(const hollow::Map& map) {
  Map = map;
  if (mapShowcase) mapShowcase->sprite = map.m_MapSprite;
  if (mapName) mapName->text = map.m_MapName;
  // The map picker panel is two levels above the buttons' container.
  Object* parent = mapParent.get();
  // With fewer than two levels above the container, no panel is hidden but the choice still
  // stands.
  Transform* picker =
      parent && parent->transform()->parent() ? parent->transform()->parent()->parent() : nullptr;
  if (picker) picker->object()->SetActive(false);
}

void NetworkOfflineRoom::AskForMap() {
  // Borrows the map name's label; the next SetMap overwrites the prompt.
  if (Text* label = mapName.get()) label->SetText(kPickAMapFirst);
}

}  // namespace hollow
