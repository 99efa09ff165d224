/*
 * Walks a parsed JSON description while keeping the path to each value, so that a failed check can
 * say where the mistake is. The public constructor makes the root; Find, Get and Items hand out
 * children with a longer path, and the typed readers check kind and range before they convert. The
 * checks report through Fail, which throws a DescriptionError. A value only points at its JSON and
 * at the file name, so both must outlive every DescriptionValue made from them, copies included.
 */
#include "tools/scene_builder/description_value.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

// Edits (insertions, deletions, substitutions, swaps of neighbours) that turn one word into
// the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i letters of a and the first j letters of b. Row 0
  // and column 0 are the cost of building a word from nothing, and the answer ends up in the last
  // cell.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two neighbouring letters in swapped order cost one edit instead of two: "fraem" is 1 away
      // from "frame".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// "unknown key 'color' (did you mean 'colour'?)" when a known key is a slip or two away (and
// not most of the word), else the list of the known keys.
std::string UnknownKey(const std::string& key, std::initializer_list<std::string_view> known) {
  std::string_view closest;
  std::size_t closestDistance = std::numeric_limits<std::size_t>::max();
  for (const std::string_view candidate : known) {
    const std::size_t distance = EditDistance(key, candidate);
    // The strict comparison keeps the earlier of two equally close candidates.
    if (distance < closestDistance) {
      closest = candidate;
      closestDistance = distance;
    }
  }
  // "color" is 1 from "colour" and 2 * 1 < 6, so it is suggested. "on" is 1 from "in", but 2 * 1 <
  // 2 is false, so the list is given. With no known keys the distance is still the maximum, and
  // the first test stops before the doubling could overflow.
  if (closestDistance <= 2 && 2 * closestDistance < closest.size()) {
    return "unknown key '" + key + "' (did you mean '" + std::string(closest) + "'?)";
  }
  std::string list;
  for (const std::string_view candidate : known) {
    list += (list.empty() ? "" : ", ") + std::string(candidate);
  }
  return "unknown key '" + key + "' (" + list + ")";
}

}  // namespace

DescriptionValue::DescriptionValue(const nlohmann::json& value, const std::string& fileName)
    : DescriptionValue(value, {}, fileName) {}

DescriptionValue::DescriptionValue(const nlohmann::json& value, std::string place,
                                   const std::string& fileName)
    : value_(&value), place_(std::move(place)), fileName_(&fileName) {}

void DescriptionValue::Fail(const std::string& what) const {
  // The root has an empty place, which is left out together with its colon.
  throw DescriptionError(*fileName_ + ": " + (place_.empty() ? "" : place_ + ": ") + what);
}

bool DescriptionValue::IsArray() const { return value_->is_array(); }
bool DescriptionValue::IsNumber() const { return value_->is_number(); }
bool DescriptionValue::IsText() const { return value_->is_string(); }

void DescriptionValue::RequireOnlyKeys(std::initializer_list<std::string_view> known) const {
  if (!value_->is_object()) Fail("expected an object");
  for (const auto& [key, member] : value_->items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      Fail(UnknownKey(key, known));
    }
  }
}

// An absent key gives nullopt, but a value that is not an object fails. A key whose value is JSON
// null counts as present. From "objects[2]", the key "mesh" gets the place "objects[2].mesh"; from
// the root it is just "mesh".
std::optional<DescriptionValue> DescriptionValue::Find(std::string_view key) const {
  if (!value_->is_object()) Fail("expected an object");
  const auto found = value_->find(key);
  if (found == value_->end()) return std::nullopt;
  const std::string name(key);
  return DescriptionValue(*found, place_.empty() ? name : place_ + "." + name, *fileName_);
}

DescriptionValue DescriptionValue::Get(std::string_view key) const {
  std::optional<DescriptionValue> member = Find(key);
  // Fail does not return, so the dereference below is reached only with a member.
  if (!member) Fail("missing key '" + std::string(key) + "'");
  return *member;
}

std::vector<DescriptionValue> DescriptionValue::Items() const {
  if (!value_->is_array()) Fail("expected an array");
  std::vector<DescriptionValue> items;
  for (std::size_t i = 0; i < value_->size(); ++i) {
    items.push_back(
        DescriptionValue((*value_)[i], place_ + "[" + std::to_string(i) + "]", *fileName_));
  }
  return items;
}

float DescriptionValue::Number() const {
  if (!value_->is_number()) Fail("expected a number");
  const double number = value_->get<double>();
  // Checked as a double, before narrowing: 1e39 is a finite double but lies beyond the largest
  // float, and converting it would be undefined.
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
    Fail("number out of range");
  }
  return static_cast<float>(number);
}

float DescriptionValue::PositiveNumber() const {
  const float number = Number();
  // Tests the narrowed value, so a positive number too small for a float, such as 1e-50, has
  // become 0 and fails.
  if (!(number > 0)) Fail("must be greater than 0");
  return number;
}

std::int32_t DescriptionValue::Integer(std::int32_t minimum, std::int32_t maximum) const {
  // Goes by how the number is written: 2.0 is stored as floating point and is refused, even though
  // its value is whole.
  if (!value_->is_number_integer()) Fail("expected a whole number");
  // Unsigned values beyond the signed range are out of range anyway.
  std::int64_t number = std::numeric_limits<std::int64_t>::max();
  // An unsigned value of 2^63 or more skips the conversion, which would turn it negative, and
  // leaves number at the int64 maximum. That is above any int32 maximum, so the range check below
  // refuses it.
  if (!value_->is_number_unsigned() ||
      value_->get<std::uint64_t>() <= static_cast<std::uint64_t>(number)) {
    number = value_->get<std::int64_t>();
  }
  if (number < minimum || number > maximum) {
    Fail("must be " + std::to_string(minimum) + " to " + std::to_string(maximum));
  }
  return static_cast<std::int32_t>(number);
}

std::string DescriptionValue::Text() const {
  if (!value_->is_string()) Fail("expected a text");
  return value_->get<std::string>();
}

// Numbers<N> copies N elements without looking at the size, so the exact count has to be enforced
// here. A wrong element fails under its own place, such as "position[1]".
std::vector<float> DescriptionValue::NumberList(std::size_t count) const {
  if (!value_->is_array() || value_->size() != count) {
    Fail("expected an array of " + std::to_string(count) + " numbers");
  }
  std::vector<float> numbers;
  for (const DescriptionValue& item : Items()) numbers.push_back(item.Number());
  return numbers;
}
