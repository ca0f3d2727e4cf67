/*
 * Builds three light sets from the scene's lists and swaps them as a whole. Each switch method
 * passes its set to Activate, which writes it into the renderer's list under its name, makes it
 * active, darkens the lamps of the other two sets and then lights and colours its own. The sets
 * are built once, so changes to the lists after that have no effect.
 */
#include "interaction/BakedLightData.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/render/Light.h"

namespace hollow {

HOLLOW_TYPE(BakedLightData) {
  t.Field("NormalMapDir", &BakedLightData::NormalMapDir)
      .Field("NormalMapColor", &BakedLightData::NormalMapColor)
      .Field("GreenMapDir", &BakedLightData::GreenMapDir)
      .Field("GreenMapColor", &BakedLightData::GreenMapColor)
      .Field("RedMapDir", &BakedLightData::RedMapDir)
      .Field("RedMapColor", &BakedLightData::RedMapColor)
      .Operation("NormalLight", &BakedLightData::NormalLight)
      .Operation("RedLight", &BakedLightData::RedLight)
      .Operation("GreenLight", &BakedLightData::GreenLight);
}

// This builds the sets but activates none, so the lighting stays as it is until the first switch.
// The key setting is read only here; a change made later is not noticed by this object.
void BakedLightData::Start() {
  EnsureBuilt();
  keys_ = world()->prefs().GetInt(kKeysSetting, 0) == 1;
}

void BakedLightData::EnsureBuilt() {
  if (built_) return;
  NormalData = Build("normal", NormalMapDir, NormalMapColor);
  GreenData = Build("green", GreenMapDir, GreenMapColor);
  RedData = Build("red", RedMapDir, RedMapColor);
  built_ = true;
}

BakedLightData::LightData BakedLightData::Build(const char* name, const std::vector<ObjectRef>& dir,
                                                const std::vector<Vec3>& color) {
  LightData data;
  // The renderer's set of that name gives the ambient light and the tint.
  Lightmaps& maps = Lightmaps::Of(*world());
  if (const LightmapSet* known = maps.set(maps.IndexOf(name))) data.set = *known;
  data.set.name = name;
  data.set.lights.clear();
  if (color.size() < dir.size())
    log().Warning(describe() + ": the " + name + " set has " + std::to_string(dir.size()) +
                  " direction maps but " + std::to_string(color.size()) +
                  " colour maps; the lamps without one keep their own colour");
  for (size_t i = 0; i < dir.size(); ++i) {
    Entry entry{dir[i], std::nullopt};
    // With 3 direction maps and 2 colours, entry 2 gets no colour; colours beyond the last
    // direction map are ignored without a warning.
    if (i < color.size()) entry.color = Color{color[i].x, color[i].y, color[i].z, 1};
    if (Object* o = dir[i].get()) {
      for (Light* lamp : o->GetComponentsInChildren<Light>(true))
        data.set.lights.push_back(lamp->object()->name());
    } else {
      log().Warning(describe() + ": direction map " + std::to_string(i) + " of the " + name +
                    " set is missing");
    }
    data.entries.push_back(std::move(entry));
  }
  return data;
}

void BakedLightData::Activate(const LightData& data) {
  // A switch may arrive before Start. The parameter refers to one of the three members that this
  // call fills, so the set is complete from here on.
  EnsureBuilt();
  Lightmaps& maps = Lightmaps::Of(*world());
  int index = maps.IndexOf(data.set.name);
  if (index < 0)
    index = maps.Add(data.set);
  else
    *maps.set(index) = data.set;
  maps.SetActive(index);

  // The lamp objects of the other sets go dark, those of this one shine.
  auto inThisSet = [&](const Object* o) {
    return std::any_of(data.entries.begin(), data.entries.end(),
                       [&](const Entry& e) { return e.dir.get() == o; });
  };
  // A lamp listed in several sets must stay lit, so it is skipped here when the new set holds it
  // too.
  for (const LightData* other : {&NormalData, &GreenData, &RedData}) {
    if (other == &data) continue;
    for (const Entry& e : other->entries)
      if (Object* o = e.dir.get(); o && !inThisSet(o)) o->SetActive(false);
  }
  for (const Entry& e : data.entries) {
    Object* o = e.dir.get();
    if (!o) continue;
    o->SetActive(true);
    if (e.color)
      for (Light* lamp : o->GetComponentsInChildren<Light>(true)) lamp->color = *e.color;
  }
}

void BakedLightData::NormalLight() {
  Activate(NormalData);
}

void BakedLightData::RedLight() {
  Activate(RedData);
}

void BakedLightData::GreenLight() {
  Activate(GreenData);
}

void BakedLightData::Update() {
  if (!keys_) return;
  const Input& input = world()->input();
  // At most one switch happens per frame: A wins over B, and B over C.
  if (input.GetKeyDown(KeyCode::A))
    NormalLight();
  else if (input.GetKeyDown(KeyCode::B))
    RedLight();
  else if (input.GetKeyDown(KeyCode::C))
    GreenLight();
}

}  // namespace hollow
