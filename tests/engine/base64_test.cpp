// The replays' encoding: what is written reads back, and text that is not base64 reads as nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/base64.h"

namespace sb::test {
namespace {

TEST(Base64Test, BytesOfEveryLengthComeBack) {
  std::string bytes;
  for (int n = 0; n < 7; ++n) {
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes) << n << " bytes";
    bytes.push_back(static_cast<char>(0xF0 + n));
  }
  EXPECT_EQ(EncodeBase64("run2"), "cnVuMg==");
}

TEST(Base64Test, TextThatIsNotBase64ReadsAsNothing) {
  for (const char* bad : {"cnVuMg=", "cnVu!g==", "cn=uMg==", "c=Vu", "cnVuMg==cnVu"})
    EXPECT_FALSE(DecodeBase64(bad)) << bad;
}

}  // namespace
}  // namespace sb::test
