#pragma once
// What this client sees when a day ends, one line on standard output, so that the
// clients of one match can be held against each other (over a bad network, say):
//
//   day end: day 2; dead Ayla, Bot 1; alive none; doors open 3/12: House/Doors/...;
//   monster -3.120 0.000 4.605
//
// A day ends for a client when the room's "GameStarted" turns false (the host's answer
// to the judge's "DayEnd", or a win), or when the match is over, whichever it learns
// first; the line is taken then, with the room and the scene as they were, once for
// each time a day ran.
// Once the match is won or lost it adds "match over: won on day D" or "match over: lost
// after day D". The runner installs it in every scene of a run with scripted input.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/net/NetCallbacks.h"

namespace hollow {

class DayEndReport : public Behaviour, public net::NetCallbacks {
  HOLLOW_COMPONENT(DayEndReport, Behaviour)

 public:
  /// Puts a report into every scene `world` loads from now on.
  static void Install(World& world);
  /// The day end's line for the scene and room of the current World as they are now.
  static std::string Line(World& world);

  // NetCallbacks
  void OnRoomPropertiesUpdate(const PropertyTable& changed) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  /// The day's line, unless this day's was said already.
  void SayDayEnd();

  bool started_ = false;  // "GameStarted" as last seen
  int toldDay_ = -1;      // the day whose line was said since it last ran
  bool toldEnd_ = false;
};

}  // namespace hollow
