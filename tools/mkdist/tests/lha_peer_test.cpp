// Our raw LZ streams inside an LHA archive, checked and expanded by lhasa.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "setup/Compress/tests/corpus.h"
#include "setup/Compress/tests/lha_file.h"
#include "setup/Compress/tests/peer_support.h"
#include "tools/mkdist/lh5_encoder.h"
#include "tools/mkdist/lzh_encoder.h"
#include "tools/testing/temp_dir.h"

namespace mkdist {
namespace {

using ::setup::test::HaveProgram;
using ::setup::test::RunTool;

// Pairs an LHA method identifier with the encoder that produces its raw stream.
struct Method {
  const char* id;
  Bytes (*encode)(ByteView);
};

class LhasaPeer : public ::testing::TestWithParam<Method> {};

// Each corpus sample is encoded, wrapped with a level-0 LHA header that is also given the original
// data, and handed to lhasa twice. The first run checks the archive; the second expands it, and
// its output must match the sample byte for byte.
TEST_P(LhasaPeer, TestsAndExpandsEveryCorpusSample) {
  if (!HaveProgram("lhasa")) GTEST_SKIP() << "lhasa is not installed";
  kittest::TempDir dir;
  for (const ::setup::test::CorpusFile& s : ::setup::test::EncoderCorpus()) {
    SCOPED_TRACE(s.name);
    Bytes stream = GetParam().encode(s.data);
    ::setup::test::WriteHostFile(dir.path() / "sample.lzh",
                                 ::setup::test::WrapLevel0(GetParam().id, "sample.bin", stream, s.data));
    Bytes testOut;
    EXPECT_EQ(RunTool(dir.path(), {"lhasa", "-t", "sample.lzh"}, &testOut, true), 0)
        << std::string(testOut.begin(), testOut.end());
    Bytes expanded;
    EXPECT_EQ(RunTool(dir.path(), {"lhasa", "-pq", "sample.lzh"}, &expanded), 0);
    ASSERT_EQ(expanded.size(), s.data.size());
    EXPECT_TRUE(std::equal(s.data.begin(), s.data.end(), expanded.begin()));
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, LhasaPeer,
                         ::testing::Values(Method{"-lh5-", &EncodeLh5}, Method{"-lh1-", &EncodeLzh}),
                         [](const ::testing::TestParamInfo<Method>& p) {
                           // Test names come from the fourth character of the identifier: "-lh5-"
                           // gives "lh5", and anything else gives "lh1".
                           return std::string(p.param.id[3] == '5' ? "lh5" : "lh1");
                         });

// Our lh5 coding compresses about as well as jlha's on the same text and binary data.
TEST(JlhaPeer, Lh5SizeIsCloseToJlhas) {
  if (!HaveProgram("jlha")) GTEST_SKIP() << "jlha is not installed";
  kittest::TempDir dir;
  Bytes data = ::setup::test::TextData(300000, 5);
  Bytes bin = ::setup::test::UniformRandomData(20000, 6);
  // 300000 bytes of text followed by five copies of the same 20000 random bytes, 400000 bytes in
  // all, so matches can reach across the repeated binary block.
  for (std::size_t i = 0; i < 5; ++i) data.insert(data.end(), bin.begin(), bin.end());
  ::setup::test::WriteHostFile(dir.path() / "data.bin", data);
  ASSERT_EQ(RunTool(dir.path(), {"jlha", "ao5q", "data.lzh", "data.bin"}), 0);
  // jlha's archive is read back to make sure it holds one -lh5- member of the full size. Only its
  // raw stream is compared.
  const auto members = ::setup::test::ReadLhaArchive(::setup::test::ReadHostFile(dir.path() / "data.lzh"));
  ASSERT_EQ(members.size(), 1u);
  ASSERT_EQ(members[0].method, "-lh5-");
  ASSERT_EQ(members[0].originalSize, data.size());
  std::size_t ours = EncodeLh5(data).size();
  // Our stream may be at most 3% larger than jlha's: for a 100000-byte jlha stream, ours must stay
  // below 103000 bytes.
  EXPECT_LT(static_cast<double>(ours), 1.03 * static_cast<double>(members[0].stream.size()))
      << "ours " << ours << ", jlha " << members[0].stream.size();
}

}  // namespace
}  // namespace mkdist
