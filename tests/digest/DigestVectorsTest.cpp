// Published test vectors, on every compression path the CPU offers: the RFC 1321 and RFC 1320
// test suites for MD5 and MD4, the FIPS 180 examples for the SHA-2 family and their SHA-3
// counterparts, the RIPEMD-160 authors' set, RFC 7693's "abc" for BLAKE2 and MS-NLMP's
// password hash for NTLM. The further ones (BLAKE2 and Keccak-256 beyond "abc") are the
// values every implementation agrees on; the tests against OpenSSL and the textbook sponge
// check each of them once more.
#include <string>
#include <vector>

#include "DigestTestSupport.h"

namespace ostrel::digest_test {
namespace {

// Holds known message and digest pairs for each algorithm and checks the digest classes against
// them. VectorsFor picks the list by the name of the table row, Repeated expands an entry to its
// full message, and TextBytes turns that into the bytes the digest expects. The parameterized
// tests run once per row of AllDigests: in one go, in pieces, and through the independent
// reference. The order inside a list matters, because the million-byte test takes the last entry.
// A final test calls the self-tests by class, without a table row.
struct TVector {
  std::string Text;
  size_t Repeat;  // the message is Text repeated this many times
  std::string Hex;
};

// 56 bytes, or 448 bits. With 64-byte blocks and an 8-byte length this is the shortest message
// whose padding no longer fits: 56 + 1 + 8 = 65, so a second block is needed.
const std::string Fips448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// 112 bytes, or 896 bits, which is the same edge for 128-byte blocks with a 16-byte length: 112 +
// 1 + 16 = 129 spills into a second block.
const std::string Fips896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

// 43 bytes, used for Keccak256 and the two BLAKE2 digests in place of the two FIPS messages.
const std::string Fox = "The quick brown fox jumps over the lazy dog";

// The name is TDigestCase::Name, with underscores as in SHA512_224, not the registry's short name.
// A name that matches no branch falls through to the SHA512 list at the end, so a new table row
// without a branch here fails its comparisons instead of passing with an empty list. Where a list
// has the million a's, keep them last.
std::vector<TVector> VectorsFor(const std::string& name) {
  // The 62-byte alphabet and the 80 digits both need two blocks once padded. A million bytes are
  // exactly 15625 blocks of 64, so at Final the buffer is empty and the padding fills a block of
  // its own.
  if (name == "MD5")
    return {{"", 1, "d41d8cd98f00b204e9800998ecf8427e"},
            {"a", 1, "0cc175b9c0f1b6a831c399e269772661"},
            {"abc", 1, "900150983cd24fb0d6963f7d28e17f72"},
            {"message digest", 1, "f96b697d7cb7938d525a2f31aaf161d0"},
            {"abcdefghijklmnopqrstuvwxyz", 1, "c3fcd3d76192e4007dfb496cca67e13b"},
            {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 1, "d174ab98d277d9f5a5611c2c9f419d9f"},
            {"1234567890", 8, "57edf4a22be3c955ac49da2e2107b67a"},
            {"a", 1000000, "7707d6ae4e027c70eea2a935c2296f21"}};
  if (name == "SHA1")
    return {{"", 1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
            {"abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
            {Fips448, 1, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
            {Fips896, 1, "a49b2446a02c645bf419f995b67091253a04a259"},
            {"a", 1000000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"}};
  if (name == "SHA256")
    return {{"", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
            {"abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
            {Fips448, 1, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
            {Fips896, 1, "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
            {"a", 1000000, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}};
  if (name == "SHA384")
    return {{"", 1,
             "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
            {"abc", 1,
             "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
            {Fips448, 1,
             "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05abfe8f450de5f36bc6b0455a8520bc4e6f5fe95b1fe3c8452b"},
            {Fips896, 1,
             "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
            {"a", 1000000,
             "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"}};
  // Shares its compression with SHA256 but starts from another initial value: the empty message
  // gives d14a02... here and e3b0c4... there. Cutting a SHA256 digest to 28 bytes would therefore
  // not pass.
  if (name == "SHA224")
    return {{"", 1, "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
            {"abc", 1, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
            {Fips448, 1, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
            {Fips896, 1, "c97ca9a559850ce97a04a96def6d99a9e0e0e2ab14e6b8df265fc0b3"},
            {"a", 1000000, "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"}};
  // 28 bytes are three and a half 64-bit words, so the output ends in the middle of a state word.
  // Writing whole words would overrun a buffer of the digest's size.
  if (name == "SHA512_224")
    return {{"", 1, "6ed0dd02806fa89e25de060c19d3ac86cabb87d6a0ddd05c333b84f4"},
            {"abc", 1, "4634270f707b6a54daae7530460842e20e37ed265ceee9a43e8924aa"},
            {Fips448, 1, "e5302d6d54bb242275d1e7622d68df6eb02dedd13f564c13dbda2174"},
            {Fips896, 1, "23fec5bb94d60b23308192640b0c453335d664734fe40e7268674af9"},
            {"a", 1000000, "37ab331d76f0d36de422bd0edeb22a28accd487b7a8453ae965dd287"}};
  // Four whole words of the SHA512 state, again from a separate initial value: the empty message
  // starts with c672b8 here and with cf83e1 under SHA512.
  if (name == "SHA512_256")
    return {{"", 1, "c672b8d1ef56ed28ab87c3622c5114069bdd3ad7b8f9737498d0c01ecef0967a"},
            {"abc", 1, "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23"},
            {Fips448, 1, "bde8e1f9f19bb9fd3406c90ec6bc47bd36d8ada9f11880dbc8a22a7078b6a461"},
            {Fips896, 1, "3928e184fb8690f840da3988121d31be65cb9d3ef83ee6146feac861e19b563a"},
            {"a", 1000000, "9a59a052930187a97038cae692f30708aa6491923ef5194394dc68d56c74fb21"}};
  if (name == "SHA3_224")
    return {{"", 1, "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7"},
            {"abc", 1, "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
            {Fips448, 1, "8a24108b154ada21c9fd5574494479ba5c7e7ab76ef264ead0fcce33"},
            {Fips896, 1, "543e6868e1666c1a643630df77367ae5a62a85070a51c14cbf665cbc"},
            {"a", 1000000, "d69335b93325192e516a912e6d19a15cb51c6ed5c15243e7a7fd653c"}};
  if (name == "SHA3_256")
    return {{"", 1, "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
            {"abc", 1, "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
            {Fips448, 1, "41c0dba2a9d6240849100376a8235e2c82e1b9998a999e21db32dd97496d3376"},
            {Fips896, 1, "916f6061fe879741ca6469b43971dfdb28b1a32dc36cb3254e812be27aad1d18"},
            {"a", 1000000, "5c8875ae474a3634ba4fd55ec85bffd661f32aca75c6d699d0cdcb6c115891c1"}};
  // The rate is 104 bytes, so the 112-byte message takes a second permutation, while the 56-byte
  // one still fits in one block with its padding.
  if (name == "SHA3_384")
    return {{"", 1,
             "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d5f004"},
            {"abc", 1,
             "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
            {Fips448, 1,
             "991c665755eb3a4b6bbdfb75c78a492e8c56a22c5c4d7e429bfdbc32b9d4ad5aa04a1f076e62fea19eef51acd0657c22"},
            {Fips896, 1,
             "79407d3b5916b59c3e30b09822974791c313fb9ecc849e406f23592d04f625dc8c709b98b43b3852b337216179aa7fc7"},
            {"a", 1000000,
             "eee9e24d78c1855337983451df97c8ad9eedf256c6334f8e948d252d5e0e76847aa0774ddb90a842190d2c558b4b8340"}};
  // The rate is 72 bytes, the smallest of the SHA-3 set here. The 112-byte message fills one block
  // and leaves 40 bytes for the next.
  if (name == "SHA3_512")
    return {{"", 1,
             "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a6"
             "15b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26"},
            {"abc", 1,
             "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e"
             "10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
            {Fips448, 1,
             "04a371e84ecfb5b8b77cb48610fca8182dd457ce6f326a0fd3d7ec2f1e91636d"
             "ee691fbe0c985302ba1b0d8dc78c086346b533b49c030d99a27daf1139d6e75e"},
            {Fips896, 1,
             "afebb2ef542e6579c50cad06d2e578f9f8dd6881d7dc824d26360feebf18a4fa"
             "73e3261122948efcfd492e74e82e2189ed0fb440d187f382270cb455f21dd185"},
            {"a", 1000000,
             "3c3a876da14034ab60627c077bb98f7e120a2a5370212dffb3385a18d4f38859"
             "ed311d0a9d5141ce9cc5c66ee689b266a8aa18ace8282a0e0db596c90b0a7b87"}};
  // Differs from SHA3_256 in the padding byte alone, 0x01 instead of 0x06. That is enough to
  // change the empty message's digest from a7ffc6... to c5d246..., so these values catch a mix-up
  // of the two.
  if (name == "Keccak256")
    return {{"", 1, "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470"},
            {"abc", 1, "4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45"},
            {Fox, 1, "4d741b6f1eb29cb2a9b9911c82f56fa8d73b04959d3d9d222895df6c0b28aa15"},
            {"a", 1000000, "fadae6b49f129bbb812be8407b7b2894f34aecf6dbd1f9b0f0c7e9853098fc96"}};
  // A million bytes are 7812 blocks of 128 and 64 bytes more, so here the last block is a partial
  // one.
  if (name == "BLAKE2b")
    return {{"", 1,
             "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419"
             "d25e1031afee585313896444934eb04b903a685b1448b755d56f701afe9be2ce"},
            {"abc", 1,
             "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
             "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923"},
            {Fox, 1,
             "a8add4bdddfd93e4877d2746e62817b116364a1fa7bc148d95090bc7333b3673"
             "f82401cf7aa2e4cb1ecd90296e3f14cb5413f8ed77be73045b13914cdcd6a918"},
            {"a", 1000000,
             "98fb3efb7206fd19ebf69b6f312cf7b64e3b94dbe1a17107913975a793f177e1"
             "d077609d7fba363cbba00d05f7aa4e4fa8715d6428104c0a75643b0ff3fd3eaf"}};
  // With 64-byte blocks the million a's end exactly on a block boundary. The last full block must
  // still be waiting in the buffer when Final comes, since BLAKE2 compresses its last block with a
  // special flag. Compressing it early would give a wrong digest for this entry.
  if (name == "BLAKE2s")
    return {{"", 1, "69217a3079908094e11121d042354a7c1f55b6482ca1a51e1b250dfd1ed0eef9"},
            {"abc", 1, "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"},
            {Fox, 1, "606beeec743ccbeff6cbcdf5d5302aa855c256c29b88c8ed331ea1a6bf3c8812"},
            {"a", 1000000, "bec0c0e6cde5b67acb73b81f79a67a4079ae1c60dac9d2661af18e9f8b50dfa5"}};
  // The empty message has the same digest as in the NTLM list, because NTLM is MD4 over UTF-16LE
  // text and an empty text has no bytes in either form.
  if (name == "MD4")
    return {{"", 1, "3125188c8daba47d39b6c5ee641c39e7"},
            {"a", 1, "bde52cb31de33e46245e05fbdbd6fb24"},
            {"abc", 1, "a448017aaf21d8525fc10ae87aa6729d"},
            {"message digest", 1, "d9130a8164549fe818874806e1c7014b"},
            {"abcdefghijklmnopqrstuvwxyz", 1, "d79e1c308aa5bbcdeea8ed63df412da9"},
            {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 1, "043f8582f241db351ce627e153e7f0e4"},
            {"1234567890", 8, "e33b4ddc9c38f2199c3e7b164fcc0536"},
            {"a", 1000000, "bbce80cc6bb65e5c6745e30d4eeca9a4"}};
  // Text, fed as UTF-16LE. There is no published digest of a million a's.
  if (name == "NTLM")
    return {{"", 1, "3125188c8daba47d39b6c5ee641c39e7"}, {"Password", 1, "a46ecfd7d3e5be03630ec990b6f5164d"}};
  if (name == "RIPEMD160")
    return {{"", 1, "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
            {"a", 1, "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
            {"abc", 1, "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
            {"message digest", 1, "5d0689ef49d2fae572b881b123a85ffa21595f36"},
            {"abcdefghijklmnopqrstuvwxyz", 1, "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
            {Fips448, 1, "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
            {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 1, "b0e20b6e3116640286ed3a87a5713079b21f5189"},
            {"1234567890", 8, "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
            {"a", 1000000, "52783243c1697bdbe16d37f97f68f08325dc1528"}};
  // Reached for SHA512, the one table name without a branch of its own.
  return {{"", 1,
           "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
           "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
          {"abc", 1,
           "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
           "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
          {Fips448, 1,
           "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c335"
           "96fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd70354ec631238ca3445"},
          {Fips896, 1,
           "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
           "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
          {"a", 1000000,
           "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
           "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"}};
}

// Builds the whole message in memory: 1234567890 with Repeat 8 becomes 80 bytes. An empty Text
// stays empty whatever the count. Reserving the final size first avoids regrowing the string while
// the million a's are appended.
std::string Repeated(const TVector& v) {
  std::string s;
  s.reserve(v.Text.size() * v.Repeat);
  for (size_t i = 0; i < v.Repeat; ++i) s += v.Text;
  return s;
}

// Has no state of its own; GetParam gives each test its row.
class DigestVectors : public testing::TestWithParam<TDigestCase> {};

TEST_P(DigestVectors, PublishedMessagesGivePublishedDigests) {
  const TDigestCase& c = GetParam();
  // One object serves all the vectors and compression variants, so the test also shows that a
  // digest can start again with Init after Final, with nothing left over from the message before.
  auto digest = c.Create();
  // Rows without a named compression, such as MD5 or RIPEMD160, run the body once. For the others
  // it runs once per variant.
  ForEachCompression(c, [&] {
    for (const TVector& v : VectorsFor(c.Name)) {
      // The count tells the single a from the million a's in a failure report, and the cut at 20
      // characters keeps the long messages short there.
      SCOPED_TRACE(v.Text.substr(0, 20) + " x" + std::to_string(v.Repeat));
      // For NTLM, TextBytes puts a zero after each character, so Password is fed as 16 bytes. The
      // other digests get the characters as they are.
      EXPECT_EQ(ToHex(DigestOf(*digest, TextBytes(*digest, Repeated(v)))), v.Hex);
    }
  });
}

// The same vectors through the reference (the book padding, the textbook sponge or OpenSSL):
// shows that the reference itself is sound before other tests trust it for lengths without
// published digests.
TEST_P(DigestVectors, ReferencePaddingGivesPublishedDigests) {
  const TDigestCase& c = GetParam();
  // Needed just for its text form, which TextBytes asks for; the hashing below is done by
  // c.Reference.
  auto digest = c.Create();
  for (const TVector& v : VectorsFor(c.Name)) {
    // Leaves out the million a's and still lets the 80-byte message with its count of 8 through.
    if (v.Repeat > 8) continue;
    SCOPED_TRACE(v.Text.substr(0, 20));
    EXPECT_EQ(ToHex(c.Reference(TextBytes(*digest, Repeated(v)))), v.Hex);
  }
}

// The million a's fed a thousand at a time, as the standard's example describes it.
TEST_P(DigestVectors, MillionAInThousandByteUpdates) {
  const TDigestCase& c = GetParam();
  // Relies on the million a's being the last entry of a list. It is a copy because the vector
  // returned by VectorsFor is gone at the end of this statement, and a reference into it would
  // dangle.
  const TVector million = VectorsFor(c.Name).back();
  // Skips NTLM, whose last entry is Password with a count of 1.
  if (million.Repeat != 1000000u) GTEST_SKIP() << "no published digest of a million a's";
  const std::string thousand(1000, 'a');
  auto digest = c.Create();
  TByteVector out(static_cast<size_t>(digest->GetHashSize() / 8));
  ForEachCompression(c, [&] {
    digest->Init();
    // 1000 is not a multiple of the block size, so the calls start at changing places in the
    // buffer. With 64-byte blocks 40 bytes are left after the first call and 2000 - 31 * 64 = 16
    // after the second, which exercises filling up a part-filled block and then taking whole
    // blocks from the input.
    for (int i = 0; i < 1000; ++i) digest->Update(thousand.data(), 1000);
    digest->Final(out.data());
    EXPECT_EQ(ToHex(out), million.Hex);
  });
}

TEST_P(DigestVectors, AbcAsThreeOneByteUpdatesEqualsOneUpdate) {
  const TDigestCase& c = GetParam();
  auto digest = c.Create();
  // Plain bytes for NTLM too, not its text form. That is enough here, as the test first compares
  // two ways of feeding the same three bytes.
  const TByteVector whole = DigestOf(*digest, Bytes("abc"));
  TByteVector pieces(whole.size());
  // Starts a second message on the object that DigestOf has just finished with.
  digest->Init();
  digest->Update("a", 1);
  digest->Update("b", 1);
  digest->Update("c", 1);
  digest->Final(pieces.data());
  EXPECT_EQ(ToHex(pieces), ToHex(whole));
  // Ties the result to the published value where there is one. The NTLM list has no abc entry, so
  // for NTLM the loop compares nothing.
  for (const TVector& v : VectorsFor(c.Name)) {
    if (v.Text == "abc") {
      EXPECT_EQ(ToHex(whole), v.Hex);
    }
  }
}

TEST_P(DigestVectors, SelfTestPassesOnClassAndInstance) {
  auto digest = GetParam().Create();
  EXPECT_TRUE(digest->SelfTest());
}

// CaseName supplies the suffix of each test's name. GoogleTest accepts letters, digits and
// underscores there, which is why the rows say SHA512_224 and not SHA512/224.
INSTANTIATE_TEST_SUITE_P(All, DigestVectors, testing::ValuesIn(AllDigests()), CaseName);

// Calls the static self-tests by class name, so a class is covered here whether or not AllDigests
// has a row for it. The two BLAKE2 rows, for instance, are listed just when OpenSSL is present.
TEST(DigestVectors, ClassLevelSelfTests) {
  EXPECT_TRUE(TMD5Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA1Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA256Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA384Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA512Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA224Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA512_224Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA512_256Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA3_224Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA3_256Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA3_384Digest::ClassSelfTest());
  EXPECT_TRUE(TSHA3_512Digest::ClassSelfTest());
  EXPECT_TRUE(TKeccak256Digest::ClassSelfTest());
  EXPECT_TRUE(TBLAKE2bDigest::ClassSelfTest());
  EXPECT_TRUE(TBLAKE2sDigest::ClassSelfTest());
  EXPECT_TRUE(TMD4Digest::ClassSelfTest());
  EXPECT_TRUE(TNTLMDigest::ClassSelfTest());
  EXPECT_TRUE(TRIPEMD160Digest::ClassSelfTest());
  // The two base classes stand for no finished algorithm and must report false. A derived class
  // that fails to supply its own self-test then cannot pass by inheriting a true.
  EXPECT_FALSE(THashDigest::ClassSelfTest());
  EXPECT_FALSE(TSHA512BaseDigest::ClassSelfTest());
}

}  // namespace
}  // namespace ostrel::digest_test
