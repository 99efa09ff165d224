/*
 * Turns a JSON description into the material and object records of a SceneFileWriter.
 * ReadSceneDescription loads and parses the text, then hands the tree to a SceneDescriptionReader,
 * which adds the materials first, then the objects, and last checks the light count and the
 * duration, since both depend on what was added. Each object type has its own Add method, which
 * appends its records to the scene being built. A mistake ends the reading with an exception:
 * DescriptionValue's Fail places those in the contents, while for text that does not parse the
 * place comes from the parser's message or from FailurePlace.
 */
#include "tools/scene_builder/scene_description.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/limits.h"
#include "scene/light.h"
#include "scene/scene_world.h"
#include "tools/common/file_io.h"
#include "tools/scene_builder/description_tracks.h"
#include "tools/scene_builder/description_value.h"
#include "tools/scene_builder/geometry.h"
#include "tools/scene_builder/obj_reader.h"

namespace {

// The bounds passed to Integer where this code sets no narrower limit of its own.
constexpr std::int32_t kAnyInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kAnyInt32Max = std::numeric_limits<std::int32_t>::max();

// Seconds; what 32-bit milliseconds hold, in whole seconds.
constexpr std::int32_t kLongestDuration = std::numeric_limits<std::int32_t>::max() / 1000;

// The subkinds the builder writes where the player does not tell them apart.
constexpr std::int32_t kPlainSubkind = 0;
constexpr std::int32_t kPointLightSubkind = -1;

// N is deduced from the record's array, so the field's own size decides how many numbers are asked
// for: a float[3] colour asks for three.
template <std::size_t N>
void CopyNumbers(const DescriptionValue& value, float (&to)[N]) {
  const std::array<float, N> numbers = value.Numbers<N>();
  std::copy(numbers.begin(), numbers.end(), to);
}

// Sizes of a shape, each greater than 0 (a negative one would turn the shape inside out).
template <std::size_t N>
std::array<float, N> Sizes(const DescriptionValue& value) {
  const std::array<float, N> sizes = value.Numbers<N>();
  // Written as !(size > 0) rather than size <= 0, so that a NaN would be refused too.
  if (std::any_of(sizes.begin(), sizes.end(), [](float size) { return !(size > 0); })) {
    value.Fail("sizes must be greater than 0");
  }
  return sizes;
}

// Sets no range of its own, so a count of 0 or below still reaches the shape generator. What the
// generator throws as a std::runtime_error is placed in the description by ReadMesh.
std::int32_t Count(const std::optional<DescriptionValue>& value, std::int32_t otherwise) {
  return value ? value->Integer(kAnyInt32Min, kAnyInt32Max) : otherwise;
}

// The earliest frame time at which a key makes the scene last this many milliseconds: exactly
// up to 2^23 ms (8 388 s); past that, float32 frames do not hold every millisecond, and the
// scene lasts until the next one they hold (less than a millionth longer).
float FramesLasting(std::int32_t milliseconds) {
  // A first guess, which rounding to float32 can leave slightly off on either side. The first loop
  // climbs until the scene lasts long enough, and the second steps back while the float just below
  // would still do, which makes the result the earliest such frame. Both count on SceneDuration
  // not falling as the frame grows.
  float frames = static_cast<float>(milliseconds * (kSceneFrameRate / 1000.0));
  while (SceneDuration(frames) < milliseconds) {
    frames = std::nextafter(frames, std::numeric_limits<float>::infinity());
  }
  while (frames > 0 && SceneDuration(std::nextafter(frames, 0.0f)) >= milliseconds) {
    frames = std::nextafter(frames, 0.0f);
  }
  return frames;
}

// Each shape checks its own set of keys before reading them, so a key of another shape, such as
// "radius" on a box, is refused rather than ignored. Sizes and radii must be given; segments,
// rings and sides have defaults.
Geometry GeneratedShape(const DescriptionValue& mesh, const std::string& shape) {
  if (shape == "box") {
    mesh.RequireOnlyKeys({"shape", "size"});
    const auto size = Sizes<3>(mesh.Get("size"));
    return MakeBox(size[0], size[1], size[2]);
  }
  if (shape == "sphere") {
    mesh.RequireOnlyKeys({"shape", "radius", "segments", "rings"});
    return MakeSphere(mesh.Get("radius").PositiveNumber(), Count(mesh.Find("segments"), 16),
                      Count(mesh.Find("rings"), 8));
  }
  if (shape == "torus") {
    mesh.RequireOnlyKeys({"shape", "radius", "tube", "segments", "sides"});
    return MakeTorus(mesh.Get("radius").PositiveNumber(), mesh.Get("tube").PositiveNumber(),
                     Count(mesh.Find("segments"), 32), Count(mesh.Find("sides"), 12));
  }
  if (shape == "plane") {
    mesh.RequireOnlyKeys({"shape", "size", "segments"});
    const auto size = Sizes<2>(mesh.Get("size"));
    return MakePlane(size[0], size[1], Count(mesh.Find("segments"), 1));
  }
  // Fail has to throw, as no Geometry is returned after it. A new shape belongs above this line
  // and in the list in the message.
  mesh.Fail("unknown shape '" + shape + "' (box, sphere, torus, plane)");
}

// Collects one scene. The Add methods append to scene_ and leave notes for later steps: material
// names for the meshes, spot light links for the clash check, and light places for the final
// count. Read moves scene_ out at its end, so a reader serves for one description.
class SceneDescriptionReader {
 public:
  explicit SceneDescriptionReader(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Materials come before objects whatever their order in the JSON, because a mesh looks up its
  // material's name or number while it is being added.
  SceneFileWriter Read(const DescriptionValue& description) {
    description.RequireOnlyKeys({"materials", "objects", "duration"});
    if (const auto materials = description.Find("materials")) {
      for (const DescriptionValue& material : materials->Items()) AddMaterial(material);
    }
    if (const auto objects = description.Find("objects")) {
      for (const DescriptionValue& object : objects->Items()) AddObject(object);
    }
    RequireLightsTheDeviceEnables(description);
    // Checked once all objects are in, as their keys decide how long the scene lasts by itself.
    // Scale and angle keys do not count towards that (see LatestKeyTime), so a scene in which
    // nothing but a scale moves needs a "duration".
    if (const auto duration = description.Find("duration")) {
      LastFor(*duration);
    } else if (scene_.Duration() == 0) {
      description.Fail(
          "the scene would last 0 ms, as no position, eye, target or rotation key lies after "
          "frame 0; give it a top-level \"duration\" in seconds");
    }
    return std::move(scene_);
  }

 private:
  // Lights beyond what the device enables at once would light nothing.
  void RequireLightsTheDeviceEnables(const DescriptionValue& description) const {
    // Past this line the list holds more than kActiveLights places, so the index kActiveLights
    // below is valid and names the first light over the limit.
    if (lights_.size() <= limits::kActiveLights) return;
    description.Fail("the scene has " + std::to_string(lights_.size()) +
                     " lights, and the player lights a scene with at most " +
                     std::to_string(limits::kActiveLights) +
                     " at once (the first one too many is " + lights_[limits::kActiveLights] + ")");
  }

  // Makes the scene last the given number of seconds: a record that the player places nowhere,
  // with one key at the frame that ends the scene, holds it until then.
  void LastFor(const DescriptionValue& duration) {
    const double seconds = duration.PositiveNumber();
    // Rounded to whole milliseconds before the range check: 0.0004 s becomes 0 and is refused,
    // while 2.5 s becomes 2500. The upper bound, 2147483000, keeps the cast to 32 bits below from
    // overflowing.
    const double milliseconds = std::round(seconds * 1000);
    if (milliseconds < 1 || milliseconds > kLongestDuration * 1000.0) {
      duration.Fail("must be 0.001 to " + std::to_string(kLongestDuration) + " seconds");
    }
    const auto wanted = static_cast<std::int32_t>(milliseconds);
    const std::int32_t own = scene_.Duration();
    // The timer record can only lengthen a scene, not cut its keys short, so a duration below what
    // the keys need is an error.
    if (own > wanted) {
      duration.Fail("the scene's keys last " + std::to_string(own) + " ms, longer than " +
                    std::to_string(wanted) + " ms");
    }
    if (own == wanted) return;
    ObjectRecordWriter timer(MakeObjectHeader(kTargetKind, kPlainSubkind));
    timer.PositionKeys({{FramesLasting(wanted), VectorKeyRecord{}}});
    scene_.objects.push_back(std::move(timer));
  }

  void AddMaterial(const DescriptionValue& material) {
    material.RequireOnlyKeys(
        {"name", "diffuse", "ambient", "specular", "emissive", "power", "texture"});
    MaterialRecord record{.reserved = 0,
                          .diffuse = {1, 1, 1},
                          .ambient = {},
                          .specular = {},
                          .emissive = {},
                          .power = 0,
                          .textureNumber = -1};
    if (const auto diffuse = material.Find("diffuse")) CopyNumbers(*diffuse, record.diffuse);
    // Ambient follows diffuse unless given. This copy must stay after diffuse is read and before
    // ambient is: a diffuse of 1, 0, 0 alone gives an ambient of 1, 0, 0 as well.
    std::copy(std::begin(record.diffuse), std::end(record.diffuse), record.ambient);
    if (const auto ambient = material.Find("ambient")) CopyNumbers(*ambient, record.ambient);
    if (const auto specular = material.Find("specular")) CopyNumbers(*specular, record.specular);
    if (const auto emissive = material.Find("emissive")) CopyNumbers(*emissive, record.emissive);
    if (const auto power = material.Find("power")) record.power = power->Number();
    if (const auto texture = material.Find("texture")) {
      record.textureNumber = texture->Integer(-1, kAnyInt32Max);
    }
    if (const auto name = material.Find("name")) {
      // Taken before the record is appended, so it is the index the record is about to get.
      // Unnamed materials take up a number too, and can be referred to only by it.
      const auto number = static_cast<std::int32_t>(scene_.materials.size());
      if (!materialNames_.emplace(name->Text(), number).second) {
        name->Fail("another material is named '" + name->Text() + "'");
      }
    }
    scene_.materials.push_back(record);
  }

  // A reference is a name or an index from 0 in the order of the "materials" list.
  std::int32_t MaterialNumber(const DescriptionValue& reference) const {
    if (reference.IsText()) {
      const auto found = materialNames_.find(reference.Text());
      if (found == materialNames_.end()) {
        reference.Fail("no material is named '" + reference.Text() + "'");
      }
      return found->second;
    }
    // Without this check the range below would run from 0 to -1, and the message would not say
    // what is wrong.
    if (scene_.materials.empty()) reference.Fail("there are no materials");
    return reference.Integer(0, static_cast<std::int32_t>(scene_.materials.size()) - 1);
  }

  Geometry ReadMesh(const DescriptionValue& mesh) const {
    const auto shape = mesh.Find("shape");
    const auto obj = mesh.Find("obj");
    // Equal means both or neither were given; exactly one is needed.
    if (shape.has_value() == obj.has_value()) mesh.Fail("needs either a 'shape' or an 'obj'");
    Geometry geometry;
    try {
      if (shape) {
        geometry = GeneratedShape(mesh, shape->Text());
      } else {
        mesh.RequireOnlyKeys({"obj"});
        // The "/" operator drops folder_ when the OBJ path is absolute, so such a path is used as
        // it stands.
        const std::string path = (folder_ / obj->Text()).string();
        const std::vector<std::uint8_t> text = ReadWholeFile(path);
        geometry = ReadObj({reinterpret_cast<const char*>(text.data()), text.size()}, path);
        if (geometry.indices.empty()) obj->Fail(path + " has no faces");
      }
    } catch (const DescriptionError&) {
      // This failure already names its place. The clause has to come before the one for
      // std::runtime_error, which would otherwise put a second place in front of the message.
      throw;
    } catch (const std::runtime_error& failure) {
      // The generators' and the OBJ reader's own mistakes, placed in the description.
      (obj ? *obj : mesh).Fail(failure.what());
    }
    return geometry;
  }

  // A new type needs a branch here and a mention in the message at the end. The other keys are
  // checked by the Add methods, as each type allows different ones.
  void AddObject(const DescriptionValue& object) {
    const DescriptionValue type = object.Get("type");
    const std::string kind = type.Text();
    if (kind == "mesh") return AddMesh(object);
    if (kind == "camera") return AddCamera(object);
    if (kind == "point") return AddLight(object, false);
    if (kind == "spot") return AddLight(object, true);
    if (kind == "flare") return AddFlare(object);
    type.Fail("unknown type '" + kind + "' (mesh, camera, point, spot, flare)");
  }

  // One record for each piece of the mesh (see SplitForIndices), all placed and lit alike.
  void AddMesh(const DescriptionValue& object) {
    object.RequireOnlyKeys({"type", "mesh", "material", "colour", "position", "rotation", "scale"});
    ObjectHeader header = MakeObjectHeader(kMeshKind, kPlainSubkind);
    const Geometry geometry = ReadMesh(object.Get("mesh"));
    if (const auto material = object.Find("material")) {
      header.materialNumber = MaterialNumber(*material);
    }
    // Every record starts from a copy of the same header, and the tracks are read again for each
    // piece. The keys are thus repeated in each record, which keeps the pieces together as they
    // move.
    for (const Geometry& piece : SplitForIndices(geometry)) {
      ObjectRecordWriter record(header);
      WriteGeometry(record, piece);
      WriteColorAndPosition(object, record);
      if (const auto rotation = object.Find("rotation")) WriteRotationTrack(*rotation, record);
      if (const auto scale = object.Find("scale")) WriteScaleTrack(*scale, record);
      scene_.objects.push_back(std::move(record));
    }
  }

  void AddCamera(const DescriptionValue& object) {
    object.RequireOnlyKeys({"type", "eye", "target", "fov"});
    ObjectRecordWriter record(MakeObjectHeader(kCameraKind, kPlainSubkind));
    if (const auto eye = object.Find("eye")) WritePositionTrack(*eye, record);
    if (const auto fov = object.Find("fov")) WriteAngleTrack(*fov, record);
    scene_.objects.push_back(std::move(record));
    // Must follow the camera's own push_back, so that the target record comes right after it. The
    // link is 0, as spot lights alone are matched to targets by number here.
    AddTarget(object, kCameraTargetSubkind, 0);
  }

  // Point lights may share a link number, 0 by default, while two spot lights may not.
  void AddLight(const DescriptionValue& object, bool spot) {
    if (spot) {
      object.RequireOnlyKeys({"type", "colour", "position", "target", "link"});
    } else {
      object.RequireOnlyKeys({"type", "colour", "position", "link"});
    }
    lights_.push_back(object.place());
    // Point lights and flares are written with the same kind, so the subkind is what tells them
    // apart in the file.
    ObjectRecordWriter record(spot ? MakeObjectHeader(kSpotLightKind, kPlainSubkind)
                                   : MakeObjectHeader(kFlareOrPointLightKind, kPointLightSubkind));
    WriteColorAndPosition(object, record);
    const auto link = object.Find("link");
    record.header().link = link ? link->Integer(kAnyInt32Min, kAnyInt32Max) : 0;
    if (spot) {
      // A target record goes to the first spot light of its link number, so each spot light
      // needs a number of its own; by default the spot lights count from 1.
      ++spots_;
      // spots_ also counts spot lights that bring their own link. If the first spot light has link
      // 2 and the second has none, the second gets 2 as well and is refused as taken, with the
      // message placed at the object because it has no link to point to.
      if (!link) record.header().link = spots_;
      const auto [taken, added] = spotLinks_.emplace(record.header().link, object.place());
      if (!added) {
        (link ? *link : object)
            .Fail("link " + std::to_string(record.header().link) + " is taken by the spot light " +
                  taken->second);
      }
    }
    scene_.objects.push_back(std::move(record));
    // The link is read from the stored record, as the local one has been moved from. It is passed
    // by value, because the push_back in AddTarget may reallocate the vector that holds it.
    if (spot) AddTarget(object, kSpotTargetSubkind, scene_.objects.back().header().link);
  }

  void AddFlare(const DescriptionValue& object) {
    object.RequireOnlyKeys({"type", "colour", "position"});
    ObjectRecordWriter record(MakeObjectHeader(kFlareOrPointLightKind, kFlareSubkind));
    WriteColorAndPosition(object, record);
    scene_.objects.push_back(std::move(record));
  }

  // The record of a camera's or spot light's target, when the object has one.
  void AddTarget(const DescriptionValue& object, std::int32_t subkind, std::int32_t link) {
    const auto target = object.Find("target");
    if (!target) return;
    ObjectRecordWriter record(MakeObjectHeader(kTargetKind, subkind));
    record.header().link = link;
    WritePositionTrack(*target, record);
    scene_.objects.push_back(std::move(record));
  }

  // What is not given stays as MakeObjectHeader left it: the colour white, and no position keys.
  static void WriteColorAndPosition(const DescriptionValue& object, ObjectRecordWriter& record) {
    if (const auto color = object.Find("colour")) CopyNumbers(*color, record.header().color);
    if (const auto position = object.Find("position")) WritePositionTrack(*position, record);
  }

  std::filesystem::path folder_;
  SceneFileWriter scene_;
  // The index in scene_.materials of each named material.
  std::map<std::string, std::int32_t> materialNames_;
  std::map<std::int32_t, std::string> spotLinks_;  // the place of the spot light with each link
  std::vector<std::string> lights_;                // the places of the lights, in order
  // Spot lights added so far, whether or not they gave a link; the default link of the latest one.
  std::int32_t spots_ = 0;
};

// nlohmann's "[json.exception.parse_error.101] parse error at line 3, column 5: ..." as
// "line 3, column 5: ...".
std::string ParseFailure(const nlohmann::json::parse_error& failure) {
  const std::string text = failure.what();
  const std::string prefix = "parse error at ";
  const auto at = text.find(prefix);
  // A message without the expected words is passed on whole rather than cut at a wrong spot.
  return at == std::string::npos ? text : text.substr(at + prefix.size());
}

// Finds where a text stops parsing, for the failures whose exception does not say (a number too
// large for a double: "number overflow parsing '1e400'").
class FailurePlace final : public nlohmann::json_sax<nlohmann::json> {
 public:
  // "line 3, column 5", or empty when the text parses.
  static std::string Of(const std::vector<std::uint8_t>& text) {
    FailurePlace place;
    // The two flags ask for the whole text to be parsed and for comments to be skipped. They must
    // match the parse in ReadSceneDescription, or this second run could stop somewhere else.
    nlohmann::json::sax_parse(text.begin(), text.end(), &place,
                              nlohmann::json::input_format_t::json, true, true);
    if (!place.failed_) return {};
    // The parser stands at the end of the token it refused.
    const std::size_t start =
        std::min(place.end_ - std::min(place.end_, place.length_), text.size());
    const auto before = text.begin() + static_cast<std::ptrdiff_t>(start);
    const auto lineStart = std::find(std::make_reverse_iterator(before), text.rend(), '\n').base();
    return "line " + std::to_string(std::count(text.begin(), before, '\n') + 1) + ", column " +
           std::to_string(before - lineStart + 1);
  }

  // The values do not matter here: each handler returns true just to keep the parser going.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  // Called with the parser's position and the token it refused; returning false ends the parse.
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::json::exception&) override {
    failed_ = true;
    end_ = position;
    length_ = token.size();
    return false;
  }

 private:
  bool failed_ = false;
  std::size_t end_ = 0;
  std::size_t length_ = 0;
};

}  // namespace

// The one entry point. Text that does not parse is reported with the path in front, like the
// mistakes that DescriptionValue places.
SceneFileWriter ReadSceneDescription(const std::string& path) {
  const std::vector<std::uint8_t> text = ReadWholeFile(path);
  nlohmann::json description;
  try {
    description = nlohmann::json::parse(text.begin(), text.end(), nullptr, true, true);
  } catch (const nlohmann::json::parse_error& failure) {
    throw std::runtime_error(path + ": " + ParseFailure(failure));
  } catch (const nlohmann::json::out_of_range& failure) {
    // "[json.exception.out_of_range.406] number overflow parsing '1e400'", without a place.
    const std::string message = failure.what();
    // Cuts off the library's bracketed identifier, leaving "number overflow parsing '1e400'".
    const auto bracket = message.find("] ");
    const std::string what = bracket == std::string::npos ? message : message.substr(bracket + 2);
    const std::string place = FailurePlace::Of(text);
    throw std::runtime_error(path + ": " + (place.empty() ? "" : place + ": ") + what);
  }
  // For a bare file name the parent path is empty, and OBJ files are then looked up from the
  // current directory.
  return SceneDescriptionReader(std::filesystem::path(path).parent_path())
      .Read(DescriptionValue(description, path));
}
