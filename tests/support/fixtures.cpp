/*
 * Builds paths into the rar folder below DEMO_FIXTURES_DIR and tells whether that folder exists.
 */
#include "support/fixtures.h"

#include <filesystem>

std::string FixtureFolder() { return std::string(DEMO_FIXTURES_DIR) + "/rar"; }

std::string FixturePath(const std::string& name) { return FixtureFolder() + "/" + name; }

bool FixturesPresent() { return std::filesystem::is_directory(FixtureFolder()); }
