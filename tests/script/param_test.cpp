// The three views of a parameter and the C-locale text conversions.
#include "script/param.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

using namespace std::string_literals;

namespace {

// The tests check how a parameter's text, integer and real views are filled, whichever kind of
// value it was made from. Texts are read by their longest numeric beginning, out-of-range integers
// stop at the 32-bit limits, and reals are compared with the C library's own results. One test
// switches the process to a comma locale and back, since numeric locale is state shared by the
// whole process. The rest cover numbers turned into the other views and names cut at a zero byte.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(ParamText, ViewsAreReadAsAtoiAndAtof) {
  struct Case {
    std::string text;
    std::int32_t integer;
    float real;
  };
  // The two views can stop at different places: "1d2" is 1 as an integer, but 100 as a real
  // because d also marks an exponent. An exponent without digits is dropped, and "inf" and "nan"
  // count as no number. The text with 400 zeros before 1e300 is 1e-101, too small for a float, so
  // it becomes 0.
  const Case cases[] = {
      {"12abc", 12, 12.0f},
      {"3.7", 3, 3.7f},
      {" -5", -5, -5.0f},
      {"x1", 0, 0.0f},
      {"1d2", 1, 100.0f},
      {"2.5D-1", 2, 0.25f},
      {"0x10", 0, 0.0f},
      {"", 0, 0.0f},
      {"\t\n+7.5e1", 7, 75.0f},
      {"1e", 1, 1.0f},
      {"1e+", 1, 1.0f},
      {".5", 0, 0.5f},
      {"-.", 0, 0.0f},
      {"inf", 0, 0.0f},
      {"nan", 0, 0.0f},
      {"- 5", 0, 0.0f},
      {"7\0"
       "8"s,
       7, 7.0f},
      {"99999999999", kMax, 99999999999.0f},
      {"-2147483648", kMin, -2147483648.0f},
      {"-99999999999", kMin, -99999999999.0f},
      {"1e39", 1, kInf},
      {"-1e400", -1, -kInf},
      {"1" + std::string(400, '0'), kMax, kInf},
      {"0." + std::string(400, '0') + "1e300", 0, 0.0f},
      {"1e-400", 1, 0.0f},
  };
  for (const Case& c : cases) {
    const Param param = Param::FromText(c.text);
    EXPECT_EQ(param.text, c.text);
    EXPECT_EQ(param.integer, c.integer) << c.text;
    EXPECT_EQ(param.real, c.real) << c.text;
  }
}

// The process runs in the "C" locale here, so the C library is the reference for every decimal
// form: the real view must be atof's double rounded to float, digit for digit.
TEST(ParamText, RealViewMatchesTheCLibrary) {
  // Several texts lie on rounding edges. 16777217 is halfway between two floats and goes to the
  // even 16777216, while 16777217.0000001 is just above the middle and goes to 16777218.
  const char* texts[] = {"0.1",
                         "123456789.123",
                         "1.17549435e-38",
                         "1.4e-45",
                         "7e-46",
                         "3.40282357e38",
                         "3.4028236e38",
                         "1e-310",
                         "-0",
                         "0.30000000000000001665",
                         "16777217",
                         "16777217.0000001",
                         "2.5e-324",
                         "1.00000005960464477539",
                         "9"
                         "e"
                         "9"};
  for (const char* text : texts) {
    EXPECT_EQ(Param::FromText(text).real, static_cast<float>(std::atof(text))) << text;
    // -0 compares equal to 0, so the sign needs its own check.
    EXPECT_EQ(std::signbit(Param::FromText(text).real), std::signbit(std::atof(text))) << text;
  }
}

TEST(ParamText, ANumericLocaleWithADecimalCommaChangesNothing) {
  // The test makes its own German locale, so that it needs no locale installed on the machine.
  const TempDir folder;
  const auto made =
      RunProcess({"localedef", "-i", "de_DE", "-f", "UTF-8", folder.path() + "/de_DE.UTF-8"});
  ::setenv("LOCPATH", folder.path().c_str(), 1);
  // LOCPATH has to be set before this call, which is when the C library looks for the locale's
  // files.
  const bool german = ::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  ::unsetenv("LOCPATH");
  if (!german) GTEST_SKIP() << "no de_DE.UTF-8 locale: " << made.errors;
  // All three readings are taken while the comma locale is in force; the checks wait until "C" is
  // restored.
  const double libraryComma = std::atof("3,7");
  const Param point = Param::FromText("3.7");
  const Param comma = Param::FromText("3,7");
  ::setlocale(LC_NUMERIC, "C");

  EXPECT_EQ(libraryComma, 3.7);  // the locale really is in force
  EXPECT_EQ(point.real, 3.7f);
  // The comma ends the number, leaving 3, even though the library's atof reads 3.7 from the same
  // text.
  EXPECT_EQ(comma.real, 3.0f);
}

TEST(ParamValues, NumbersFillAllViews) {
  // Conversion cuts towards zero: -2.5 gives -2, not -3.
  EXPECT_EQ(Param::FromReal(-2.5f).integer, -2);
  EXPECT_EQ(Param::FromReal(2.99f).integer, 2);
  EXPECT_EQ(Param::FromInteger(16777217).real, 16777216.0f);
  EXPECT_EQ(Param::FromInteger(-7).text, "");

  struct Case {
    float real;
    std::int32_t integer;
  };
  // Values beyond the integer range stop at its ends and NaN gives 0. The last case, 2147483520,
  // is the greatest float below 2^31 and must convert exactly.
  const Case beyond[] = {{3e9f, kMax},
                         {-3e9f, kMin},
                         {kInf, kMax},
                         {-kInf, kMin},
                         {std::numeric_limits<float>::quiet_NaN(), 0},
                         {2147483520.0f, 2147483520}};
  for (const Case& c : beyond) EXPECT_EQ(Param::FromReal(c.real).integer, c.integer) << c.real;
}

TEST(ParamValues, NamesEndAtTheFirstZeroByte) {
  EXPECT_EQ(NameOf(Param::FromText("Scene\0junk"s)), "Scene");
  EXPECT_EQ(NameOf(Param::FromText("Scene")), "Scene");
  EXPECT_EQ(NameOf(Param::FromInteger(5)), "");
}

}  // namespace
