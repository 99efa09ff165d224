// Records of demo.script turned into commands: lengths, types, parameter decoding.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "recording_commands.h"
#include "script/command_registry.h"
#include "script/param_reader.h"
#include "script/record_kinds.h"
#include "script/timeline.h"
#include "tools/script_text/script_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Named(const char* name) { return ParamWriter().Text(name).bytes(); }

class RecordDecode : public ::testing::Test {
 protected:
  RecordDecode() {
    for (const CommandKind& kind : kCommandKinds) registry_.Register(kind.type, factory_);
  }

  // The names of the commands made from a script, in order.
  std::vector<std::string> Decode(const Bytes& script) {
    log_ = {};
    Timeline timeline;
    timeline.Decode(script, registry_, {});
    timeline.RunDue(std::numeric_limits<std::int32_t>::max());
    return log_.executed;
  }

  CommandLog log_;
  RecordingFactory factory_{log_};
  CommandRegistry registry_;
};

TEST_F(RecordDecode, ShortRecordsAreSkippedAndTheNextIsReadBehindThem) {
  ScriptWriter script;
  script.Verbatim(Bytes{0, 0, 0, 0});  // length 0
  script.Record(1, 0, Named("a"));
  script.Verbatim(Bytes{4, 0, 0, 0, 1, 0, 0, 0});  // length 4: a type, no whole start time
  script.Record(1, 0, Named("b"));
  script.Record(1, 0, {});  // length 5: no parameters at all
  EXPECT_EQ(Decode(script.bytes()), (std::vector<std::string>{"a", "b", ""}));
  ASSERT_EQ(log_.created.size(), 3u);
  EXPECT_TRUE(log_.created[2].empty());
}

TEST_F(RecordDecode, TypesOutOfRangeOrWithoutFactoryAreSkipped) {
  CommandRegistry sparse;
  sparse.Register(2, factory_);
  struct Case {
    std::uint8_t typeByte;
    bool accepted;
  };
  const Case cases[] = {{0x00, false}, {0x02, true},  {0x03, false}, {0x09, false},
                        {0x7F, false}, {0x80, false}, {0xFF, false}};
  for (const Case& c : cases) {
    ScriptWriter script;
    script.Record(c.typeByte, 0, Named("x"));
    EXPECT_EQ(sparse.Check(std::span(script.bytes()).subspan(4)) == RecordVerdict::kAccepted,
              c.accepted)
        << int{c.typeByte};
    EXPECT_EQ(sparse.Create(std::span(script.bytes()).subspan(4), {}) != nullptr, c.accepted);
  }
  // Registering type 0 or a negative one does not bring it into range.
  sparse.Register(0, factory_);
  sparse.Register(-1, factory_);
  for (const std::uint8_t type : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
    ScriptWriter script;
    script.Record(type, 0, {});
    EXPECT_EQ(sparse.Check(std::span(script.bytes()).subspan(4)),
              type == 0 ? RecordVerdict::kAccepted : RecordVerdict::kTypeOutOfRange);
  }
}

TEST_F(RecordDecode, TheWalkStopsAtARecordThatRunsPastTheEnd) {
  ScriptWriter script;
  script.Record(1, 0, Named("kept"));
  script.Verbatim(Bytes{9, 0, 0, 0, 1, 0, 0, 0, 0});  // declares 9 bytes, holds 5
  EXPECT_EQ(Decode(script.bytes()), std::vector<std::string>{"kept"});

  ScriptWriter cutLength;
  cutLength.Record(1, 0, Named("kept"));
  cutLength.Verbatim(Bytes{5, 0, 0});
  EXPECT_EQ(Decode(cutLength.bytes()), std::vector<std::string>{"kept"});

  ScriptWriter huge;  // a length that would wrap a 32-bit position back to the record itself
  huge.Verbatim(Bytes{0xFC, 0xFF, 0xFF, 0xFF});
  huge.Record(1, 0, Named("never"));
  EXPECT_TRUE(Decode(huge.bytes()).empty());
}

TEST_F(RecordDecode, ALaterRegistrationReplacesTheEarlierOne) {
  CommandLog otherLog;
  RecordingFactory later(otherLog, "later:");
  registry_.Register(4, later);
  ScriptWriter script;
  script.Record(4, 0, Named("x"));
  script.Record(5, 0, Named("y"));
  EXPECT_EQ(Decode(script.bytes()), std::vector<std::string>{"y"});
  EXPECT_EQ(otherLog.executed, std::vector<std::string>{"later:x"});
}

struct Expected {
  ParamSource source;
  std::string text;
  std::int32_t integer;
  float real;
};

void ExpectParams(const Bytes& area, const std::vector<Expected>& expected) {
  ParamReader reader(area);
  std::vector<StoredParam> read;
  while (!reader.AtEnd()) read.push_back(reader.Next());
  ASSERT_EQ(read.size(), expected.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].source, expected[i].source) << i;
    EXPECT_EQ(read[i].param.text, expected[i].text) << i;
    EXPECT_EQ(read[i].param.integer, expected[i].integer) << i;
    EXPECT_EQ(read[i].param.real, expected[i].real) << i;
  }
  EXPECT_EQ(ReadParamList(area).size(), expected.size());
}

TEST(ParamReader, ValuesThatDoNotFitLeaveTheirBytesToBeReadAsTags) {
  constexpr auto kCut = ParamSource::kCutOff;
  constexpr auto kText = ParamSource::kText;
  // A float with 2 of its 4 bytes: a default parameter, then each byte is a tag of its own.
  ExpectParams({0xFE, 0x00, 0x00}, {{kCut, "", 0, 0}, {kText, "", 0, 0}, {kText, "", 0, 0}});
  // The second byte asks for a 3-byte text and the third for 0x41 bytes: neither fits.
  ExpectParams({0xFE, 0x03, 0x41}, {{kCut, "", 0, 0}, {kCut, "", 0, 0}, {kCut, "", 0, 0}});
  ExpectParams({0xFF, 0x01, 0x02, 0x31},
               {{kCut, "", 0, 0}, {kText, "\x02", 0, 0}, {kCut, "", 0, 0}});
  ExpectParams({0x02, 0x00}, {{kCut, "", 0, 0}, {kText, "", 0, 0}});
}

TEST(ParamReader, EachTagGivesItsKindOfValue) {
  Bytes area = ParamWriter().Integer(-1).Real(-2.5f).Text("").Text("3.7").bytes();
  // A text 7 followed by a 53-byte text whose tag byte is the digit 5.
  area.insert(area.end(), {0x01, '7', 0x35});
  area.insert(area.end(), 0x35, '5');
  ExpectParams(
      area, {{ParamSource::kInteger, "", -1, -1.0f},
             {ParamSource::kReal, "", -2, -2.5f},
             {ParamSource::kText, "", 0, 0.0f},
             {ParamSource::kText, "3.7", 3, 3.7f},
             {ParamSource::kText, "7", 7, 7.0f},
             {ParamSource::kText, std::string(0x35, '5'), std::numeric_limits<std::int32_t>::max(),
              std::numeric_limits<float>::infinity()}});
}

}  // namespace
