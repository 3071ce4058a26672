// NTLM hashes the UTF-16LE code units of text: the digest is fed those bytes, and says so.
#include "DigestTestSupport.h"

namespace ostrel::digest_test {
namespace {

TEST(NTLMDigest, AsksForUTF16LEText) {
  EXPECT_EQ(TNTLMDigest().GetTextForm(), TDigestTextForm::UTF16LE);
  EXPECT_EQ(TMD4Digest().GetTextForm(), TDigestTextForm::Encoded);
}

// UpdateStr with a string feeds exactly the form NTLM asks for; beyond ASCII (a Latin-1
// letter, a character from the BMP and one outside it, as a surrogate pair) the digest is MD4
// of the little-endian code units.
TEST(NTLMDigest, UpdateStrOfTextIsMD4OfItsUTF16LEUnits) {
  struct TCase {
    String Text;
    TByteVector Units;
  };
  const TCase cases[] = {
      {u"Password", {'P', 0, 'a', 0, 's', 0, 's', 0, 'w', 0, 'o', 0, 'r', 0, 'd', 0}},
      {u"p\u00e4\u20ac\U0001F600", {'p', 0, 0xe4, 0x00, 0xac, 0x20, 0x3d, 0xd8, 0x00, 0xde}},
  };
  const TReferenceFunction md4 = OpenSSLDigest("MD4");
  TNTLMDigest ntlm;
  TMD4Digest ours;
  for (const TCase& c : cases) {
    ntlm.Init();
    ntlm.UpdateStr(c.Text);
    TByteVector out(16);
    ntlm.Final(out.data());
    EXPECT_EQ(ToHex(out), ToHex(DigestOf(ours, c.Units)));
    if (md4) {
      EXPECT_EQ(ToHex(out), ToHex(md4(c.Units)));
    }
  }
  // MS-NLMP's example: NTOWFv1("Password").
  EXPECT_EQ(ToHex(DigestOf(ntlm, cases[0].Units)), "a4f49c406510bdcab6824ee7c30fd852");
}

}  // namespace
}  // namespace ostrel::digest_test
