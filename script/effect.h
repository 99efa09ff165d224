#pragma once

#include <cstdint>
#include <memory>

#include "script/param.h"
#include "script/show_services.h"

// Everything the show draws. An effect has one holder at a time (the command that created it,
// then a layer), which destroys it when it drops it.
class Effect {
 public:
  virtual ~Effect() = default;

  // Draws one frame at elapsed milliseconds since origin; false when the effect has finished.
  virtual bool Render(std::int32_t elapsed) = 0;
  // Whether a frame at elapsed milliseconds finds the effect finished, so that Render draws
  // nothing and returns false; asks nothing of the device. A seek finds an effect's last frame
  // with it. By default an effect ends only when it says so while drawing.
  virtual bool Ended(std::int32_t /*elapsed*/) const { return false; }
  // A numbered parameter set by the script; its meaning belongs to the effect type.
  virtual void SetParam(std::int32_t /*number*/, std::int32_t /*value*/) {}
  // Releases what the effect holds in the device's default pool before the device is reset; the
  // effect re-creates it when it next draws.
  virtual void OnDeviceLost() {}

  std::int32_t origin = 0;  // demo-clock time that is the effect's time 0
  std::int32_t target = 0;  // render-target slot it draws into; 0 is the back buffer
};

// Makes the effect of one type from its own parameters, on the services of the show being
// loaded; none when it cannot.
class EffectFactory {
 public:
  virtual ~EffectFactory() = default;
  virtual std::unique_ptr<Effect> Create(const ParamList& params,
                                         const ShowServices& services) const = 0;
};
