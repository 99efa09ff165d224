#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A mistake in a scene description, already naming the file and the place.
class DescriptionError : public std::runtime_error {
 public:
  explicit DescriptionError(const std::string& text) : std::runtime_error(text) {}
};

// One value of a scene description together with its place in it ("objects[2].mesh"), so that
// every mistake is reported as "FILE: PLACE: what" and the author can find it.
class DescriptionValue {
 public:
  // The whole description; fileName is what the messages begin with.
  DescriptionValue(const nlohmann::json& value, const std::string& fileName);

  [[noreturn]] void Fail(const std::string& what) const;

  bool IsArray() const;
  bool IsNumber() const;
  bool IsText() const;

  // The members of an object, by key; any other key is a mistake (most often a misspelt one, so
  // the message suggests the known key it is closest to).
  void RequireOnlyKeys(std::initializer_list<std::string_view> known) const;
  std::optional<DescriptionValue> Find(std::string_view key) const;
  DescriptionValue Get(std::string_view key) const;  // fails when the key is missing
  // The elements of an array.
  std::vector<DescriptionValue> Items() const;

  // A finite number that fits a float32.
  float Number() const;
  // A number greater than 0.
  float PositiveNumber() const;
  // A whole number within [minimum, maximum].
  std::int32_t Integer(std::int32_t minimum, std::int32_t maximum) const;
  std::string Text() const;
  // An array of exactly N numbers.
  template <std::size_t N>
  std::array<float, N> Numbers() const {
    const std::vector<float> numbers = NumberList(N);
    std::array<float, N> result;
    for (std::size_t i = 0; i < N; ++i) result[i] = numbers[i];
    return result;
  }

  const std::string& place() const { return place_; }

 private:
  DescriptionValue(const nlohmann::json& value, std::string place, const std::string& fileName);
  std::vector<float> NumberList(std::size_t count) const;

  const nlohmann::json* value_;
  std::string place_;
  const std::string* fileName_;
};
