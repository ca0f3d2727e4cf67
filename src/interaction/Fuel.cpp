/*
 * Raises a fuel level while fueling is on and shares it when fueling stops. SetFueling starts or
 * ends the filling, Update adds fuel and redraws the bar, and SYNCFUEL sends the level, which
 * receivers store through FUELRPC without redrawing.
 */
#include "interaction/Fuel.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace hollow {

namespace {
constexpr std::string_view kFuelRpc = "FUELRPC";
}  // namespace

HOLLOW_TYPE(Fuel) {
  t.Field("maxFuel", &Fuel::maxFuel)
      .Field("currentFuel", &Fuel::currentFuel)
      .Field("fuelingSpeed", &Fuel::fuelingSpeed)
      .Field("PV", &Fuel::PV)
      .Field("isFueling", &Fuel::isFueling)
      .Field("isFull", &Fuel::isFull)
      .Field("ımage", &Fuel::ımage)
      .Field("onFuelMax", &Fuel::onFuelMax)
      // Whoever fuels tells everybody the level.
      .Rpc(kFuelRpc.data(), &Fuel::FUELRPC, RpcSender::Anyone)
      .Operation("SetFueling", &Fuel::SetFueling)
      .Operation("SYNCFUEL", &Fuel::SYNCFUEL);
}

void Fuel::Update() {
  if (!isFueling || isFull) return;
  // Only the share is clamped, so the level itself can end slightly above maxFuel. With maxFuel 30
  // and fuelingSpeed 10 the tank is full after about 3 seconds.
  currentFuel += fuelingSpeed * time().deltaTime;
  RefreshImage();
  // The bar holds at most 1: full when the share reaches it.
  float share = maxFuel > 0 ? std::clamp(currentFuel / maxFuel, 0.0f, 1.0f) : 0.0f;
  // The clamp returns exactly 1 at the limit, so comparing for equality works. A maxFuel of 0 or
  // less gives 0 and never counts as full.
  if (share == 1) {
    isFull = true;
    onFuelMax.Invoke();
  }
}

void Fuel::RefreshImage() {
  if (Image* bar = ımage.get())
    bar->fillAmount = maxFuel > 0 ? std::clamp(currentFuel / maxFuel, 0.0f, 1.0f) : 0.0f;
}

void Fuel::SetFueling(bool _bool) {
  isFueling = _bool;
  if (_bool)
    RefreshImage();
  else
    SYNCFUEL();
}

void Fuel::SYNCFUEL() {
  net::NetView* view = PV.get();
  if (!view) {
    log().Warning(describe() + ": no NetView; the fuel level stays on this client");
    return;
  }
  view->RPC(kFuelRpc, net::RpcTarget::AllBuffered, currentFuel);
}

void Fuel::FUELRPC(float _value) {
  // A stored NaN or infinity would survive every later addition in Update.
  if (!std::isfinite(_value)) {
    log().Warning(describe() + ": a fuel level that is not a number was ignored");
    return;
  }
  currentFuel = _value;
}

}  // namespace hollow
