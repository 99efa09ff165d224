// Code lengths under the 15-bit limit, and codes the decoder's tables read back.
#include "tools/packer/huffman_code.h"

#include <gtest/gtest.h>

#include <random>

#include "archive/bit_input.h"
#include "archive/decode_table.h"
#include "archive/memory_input.h"

namespace {

// Sums 2^-length over the used symbols; a length of 0 means the symbol has no code. Exactly 1
// means the code is complete, with no bit pattern left over: lengths 1, 2, 2 give 0.5 + 0.25 +
// 0.25.
double KraftSum(const std::vector<std::uint8_t>& lengths) {
  double sum = 0;
  for (const auto length : lengths) {
    if (length != 0) sum += 1.0 / (1 << length);
  }
  return sum;
}

struct FrequencyCase {
  const char* what;
  std::vector<std::uint32_t> frequencies;
};

std::vector<FrequencyCase> Cases() {
  // Each count nearly equals the sum of all smaller ones, so an unlimited Huffman tree degenerates
  // into a chain up to 39 bits deep for these 40 symbols.
  std::vector<std::uint32_t> fibonacci(40);
  fibonacci[0] = fibonacci[1] = 1;
  for (std::size_t i = 2; i < fibonacci.size(); ++i)
    fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
  std::vector<std::uint32_t> random(298);
  std::mt19937 generator(7);
  // About a third of the symbols get frequency 0. The fixed seed gives the same table on each run.
  for (auto& f : random) f = generator() % 3 == 0 ? 0 : generator() % 5000;
  std::vector<std::uint32_t> single(298, 0);
  single[269] = 12;
  return {{"fibonacci, deeper than 15 without the limit", fibonacci},
          {"random with gaps", random},
          {"one symbol", single},
          {"two symbols", {0, 5, 0, 9}}};
}

TEST(HuffmanCode, LengthsStayWithinTheLimitAndDecodeBack) {
  for (const FrequencyCase& c : Cases()) {
    const auto lengths = BuildCodeLengths(c.frequencies, 15);
    int used = 0;
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      EXPECT_LE(lengths[s], 15) << c.what;
      EXPECT_EQ(lengths[s] != 0, c.frequencies[s] != 0) << c.what << " symbol " << s;
      used += lengths[s] != 0;
    }
    // A lone symbol still needs a code of at least one bit, so its sum is at most 0.5 and cannot
    // reach 1.
    if (used > 1) {
      // Exact equality is sound here: powers of two down to 2^-15 add up in a double without
      // rounding.
      EXPECT_DOUBLE_EQ(KraftSum(lengths), 1.0) << c.what;
    }

    // Every used symbol, written with the canonical codes, comes back through the decoder.
    const PrefixCode code(lengths);
    BitWriter out;
    std::vector<int> written;
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s] == 0) continue;
      code.Write(out, static_cast<int>(s));
      written.push_back(static_cast<int>(s));
    }
    const auto bytes = out.Finish();
    MemoryInput memory(bytes);
    BitInput input(memory, static_cast<std::uint32_t>(bytes.size()));
    input.FirstFill();
    DecodeTable table;
    table.Build(lengths.data(), static_cast<int>(lengths.size()));
    // The codes run together with no separators, so one wrong length or code would also throw off
    // the symbols after it.
    for (const int symbol : written) EXPECT_EQ(table.Decode(input), symbol) << c.what;
  }
}

TEST(HuffmanCode, LimitCostsLittleOverTheUnlimitedCode) {
  const auto fibonacci = Cases()[0].frequencies;
  const auto limited = BuildCodeLengths(fibonacci, 15);
  // No code for 40 symbols needs more than 39 bits, so a limit of 40 never binds.
  const auto free = BuildCodeLengths(fibonacci, 40);
  std::uint64_t limitedBits = 0, freeBits = 0;
  for (std::size_t s = 0; s < fibonacci.size(); ++s) {
    limitedBits += std::uint64_t{fibonacci[s]} * limited[s];
    freeBits += std::uint64_t{fibonacci[s]} * free[s];
  }
  EXPECT_GT(*std::max_element(free.begin(), free.end()), 15);
  // The limited code may cost less than one percent more bits in total.
  EXPECT_LT(limitedBits, freeBits + freeBits / 100);
}

}  // namespace
