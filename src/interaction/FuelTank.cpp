/*
 * Passes scene events on to the chosen Fuel, switching the pouring sound and its fueling together;
 * a tank must be set before pouring has an effect.
 */
#include "interaction/FuelTank.h"

#include "platform/engine/Log.h"

namespace hollow {

HOLLOW_TYPE(FuelTank) {
  t.Field("src", &FuelTank::src)
      .Field("currentFuel", &FuelTank::currentFuel)
      .Operation("SetFuel", &FuelTank::SetFuel)
      .Operation("SetCurrentFuel", &FuelTank::SetCurrentFuel);
}

void FuelTank::SetFuel(Ref<Fuel> _fuel) {
  currentFuel = _fuel;
  // A level received over the network does not redraw the bar, so it is refreshed here.
  if (Fuel* tank = _fuel.get()) tank->RefreshImage();
}

void FuelTank::SetCurrentFuel(bool _set) {
  if (AudioSource* pour = src.get()) {
    if (_set)
      pour->Play();
    else
      pour->Stop();
  }
  Fuel* tank = currentFuel.get();
  if (!tank) {
    log().Warning(describe() + ": no tank chosen; nothing is poured");
    return;
  }
  tank->SetFueling(_set);
}

}  // namespace hollow
