/*
 * Connects a SceneWorld to the effect interface. The constructor loads the scene file, Render and
 * Ended pass the elapsed time on, and SetParam writes settings into the world. A render reads
 * those settings afresh, so a change shows from the next one.
 */
#include "scene/scene.h"

#include <string>
#include <string_view>

#include "archive/archive.h"
#include "effects/effect_support.h"
#include "script/effect_registry.h"
#include "script/show_budget.h"

namespace {

// Globals of one source file are initialised in order, so the factory must stand before the
// registration that takes it.
const EffectFactoryFor<Scene> factory;
const RegisterEffect registration("Scene", factory);

}  // namespace

Scene::Scene(const ParamList& params, const ShowServices& services) : world_(services) {
  ByteReader reader;
  // A file the archive lacks leaves the buffer empty, which the load reports as damaged.
  LoadEffectFile(services, NameOf(ParamAt(params, 0)), reader.buffer);
  // Flares take their size when they are built, so Load needs it; the fog values are read only by
  // Render and can follow.
  world_.Load(reader, ParamAt(params, 2).real);
  world_.fogEnd = ParamAt(params, 1).real;
  world_.fogDensity = ParamAt(params, 3).real;
}

bool Scene::Ended(std::int32_t elapsed) const { return world_.Ended(elapsed); }

bool Scene::Render(std::int32_t elapsed) {
  return world_.Render(static_cast<UINT>(target), elapsed);
}

void Scene::SetParam(std::int32_t kind, std::int32_t value) {
  switch (kind) {
    case 0:
      world_.wireframe = value != 0;
      break;
    case 1:
      world_.clearColor = static_cast<D3DCOLOR>(value);
      break;
    case 2:
      world_.fogColor = static_cast<D3DCOLOR>(value);
      break;
    case 3:
      world_.fogStart = value;
      break;
    case 4:
      world_.specular = value != 0;
      break;
    case 5:
      world_.fogMode = value;
      break;
    default:
      break;
  }
}
