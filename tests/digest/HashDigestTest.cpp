// The digest life cycle, identity, the Update helpers and wiping, for every algorithm.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "DigestTestSupport.h"
#include "rtl/Component.h"
#include "rtl/MemoryStream.h"

namespace ostrel::digest_test {
namespace {

// ---------------------------------------------------------------------------------------
// Identity

struct TIdentity {
  std::function<std::unique_ptr<THashDigest>()> Create;
  // The three Class fields hold what the class's static functions returned. Id, Algorithm and
  // HashSize below hold the literals from the table row, so each check compares an answer with a
  // written value.
  int32_t ClassId;
  String ClassAlgorithm;
  int32_t ClassHashSize;
  int32_t Id;
  String Algorithm;
  int32_t HashSize;
};

// Calls the static functions on T itself, with no object made. A class that lacked its own would
// report the one it inherits, and its row would fail. Create runs later, when the test reaches the
// row.
template <typename T>
TIdentity IdentityOf(int32_t id, const String& algorithm, int32_t hashSize) {
  return {[] { return std::make_unique<T>(); }, T::ClassGetId(), T::ClassGetAlgorithm(), T::ClassGetHashSize(),
          id, algorithm, hashSize};
}

TEST(HashDigest, ClassAndInstanceAnswerTheClassIdentity) {
  // Hash sizes are in bits. The first two rows are base classes, which answer -1 for both id and
  // hash size.
  const TIdentity table[] = {
      IdentityOf<THashDigest>(-1, u"", -1),          IdentityOf<TSHA512BaseDigest>(-1, u"", -1),
      IdentityOf<TMD5Digest>(16, u"MD5", 128),       IdentityOf<TSHA1Digest>(2, u"SHA1", 160),
      IdentityOf<TSHA256Digest>(28, u"SHA256", 256), IdentityOf<TSHA384Digest>(29, u"SHA384", 384),
      IdentityOf<TSHA512Digest>(30, u"SHA512", 512),  IdentityOf<TSHA224Digest>(40, u"SHA224", 224),
      IdentityOf<TSHA512_224Digest>(41, u"SHA512/224", 224), IdentityOf<TSHA512_256Digest>(42, u"SHA512/256", 256),
      IdentityOf<TSHA3_224Digest>(43, u"SHA3-224", 224), IdentityOf<TSHA3_256Digest>(44, u"SHA3-256", 256),
      IdentityOf<TSHA3_384Digest>(45, u"SHA3-384", 384), IdentityOf<TSHA3_512Digest>(46, u"SHA3-512", 512),
      IdentityOf<TKeccak256Digest>(47, u"Keccak256", 256), IdentityOf<TBLAKE2bDigest>(48, u"BLAKE2b512", 512),
      IdentityOf<TBLAKE2sDigest>(49, u"BLAKE2s256", 256), IdentityOf<TMD4Digest>(50, u"MD4", 128),
      IdentityOf<TNTLMDigest>(51, u"NTLM", 128),         IdentityOf<TRIPEMD160Digest>(52, u"RIPEMD160", 160),
  };
  for (const TIdentity& row : table) {
    SCOPED_TRACE(row.Id);
    EXPECT_EQ(row.ClassId, row.Id);
    EXPECT_EQ(row.ClassAlgorithm, row.Algorithm);
    EXPECT_EQ(row.ClassHashSize, row.HashSize);
    std::unique_ptr<THashDigest> d = row.Create();
    // The object is held as a THashDigest, so these answers must come from the class that was
    // created and not from the type of the pointer.
    EXPECT_EQ(d->GetId(), row.Id);
    EXPECT_EQ(d->GetAlgorithm(), row.Algorithm);
    EXPECT_EQ(d->GetHashSize(), row.HashSize);
    // The properties read the class's values.
    EXPECT_EQ(d->Id(), row.Id);
    EXPECT_EQ(d->Algorithm(), row.Algorithm);
    EXPECT_EQ(d->HashSize(), row.HashSize);
    EXPECT_FALSE(d->Initialized());
  }
}

// The block size is HMAC's B: the compression block, or the sponge's rate.
TEST(HashDigest, BlockSizeAndTextFormFollowTheConstruction) {
  struct TRow {
    std::unique_ptr<THashDigest> Digest;
    int32_t BlockSize;
    TDigestTextForm TextForm;
  };
  const auto encoded = TDigestTextForm::Encoded;
  // A plain array, because each row owns its digest through a unique_ptr and a std::vector could
  // not copy such rows out of an initializer list. The SHA-3 rates are 200 bytes less twice the
  // digest: SHA3-256 gives 200 - 2 * 32 = 136, SHA3-512 gives 200 - 2 * 64 = 72.
  TRow table[] = {
      {std::make_unique<THashDigest>(), -1, encoded},        {std::make_unique<TMD5Digest>(), 64, encoded},
      {std::make_unique<TSHA1Digest>(), 64, encoded},        {std::make_unique<TSHA224Digest>(), 64, encoded},
      {std::make_unique<TSHA256Digest>(), 64, encoded},      {std::make_unique<TSHA384Digest>(), 128, encoded},
      {std::make_unique<TSHA512Digest>(), 128, encoded},     {std::make_unique<TSHA512_224Digest>(), 128, encoded},
      {std::make_unique<TSHA512_256Digest>(), 128, encoded}, {std::make_unique<TSHA3_224Digest>(), 144, encoded},
      {std::make_unique<TSHA3_256Digest>(), 136, encoded},   {std::make_unique<TSHA3_384Digest>(), 104, encoded},
      {std::make_unique<TSHA3_512Digest>(), 72, encoded},    {std::make_unique<TKeccak256Digest>(), 136, encoded},
      {std::make_unique<TBLAKE2bDigest>(), 128, encoded},    {std::make_unique<TBLAKE2sDigest>(), 64, encoded},
      {std::make_unique<TMD4Digest>(), 64, encoded},         {std::make_unique<TNTLMDigest>(), 64, TDigestTextForm::UTF16LE},
      {std::make_unique<TRIPEMD160Digest>(), 64, encoded},
  };
  for (const TRow& row : table) {
    // Algorithm names are plain ASCII, so narrowing them unit by unit loses nothing.
    const String name = row.Digest->GetAlgorithm();
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_EQ(row.Digest->GetBlockSize(), row.BlockSize);
    EXPECT_EQ(row.Digest->GetTextForm(), row.TextForm);
  }
}

TEST(HashDigest, AbstractClassesDoNothingAndFailTheirSelfTest) {
  THashDigest base;
  EXPECT_FALSE(base.SelfTest());
  // Filled with nonzero values beforehand, so that a Final that wrote zeros over the first byte
  // would show.
  uint8_t out[4] = {1, 2, 3, 4};
  base.Init();
  base.Update("abc", 3);
  base.Final(out);
  base.Burn();
  EXPECT_FALSE(base.Initialized());
  EXPECT_EQ(out[0], 1);

  // The shared SHA-512 base has THashDigest's Init, so it never has a message in progress.
  TSHA512BaseDigest shared;
  EXPECT_FALSE(shared.SelfTest());
  shared.Init();
  EXPECT_FALSE(shared.Initialized());
  // Unlike THashDigest's Update, which accepted the same call quietly above, this class's Update
  // insists on a message in progress, and the inherited Init never starts one.
  EXPECT_THROW(shared.Update("abc", 3), EDigestError);
}

TEST(HashDigest, CreatedWithOwnerIsFreedByIt) {
  auto owner = std::make_unique<TComponent>();
  // Held by a raw pointer on purpose: the owner deletes the digest, so a smart pointer here would
  // free it a second time.
  auto* digest = new TMD5Digest(owner.get());
  EXPECT_EQ(digest->Owner(), owner.get());
  // An ASSERT, since the next line reads component 0 and needs it to exist.
  ASSERT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->Components(0), digest);
  owner.reset();  // frees the digest; a leak or double free shows under a sanitizer
}

// ---------------------------------------------------------------------------------------
// Life cycle

class DigestLifeCycle : public testing::TestWithParam<TDigestCase> {
 protected:
  // Must stay declared before Out, whose size is read from this object during construction. Each
  // test gets a fresh digest.
  std::unique_ptr<THashDigest> Digest = GetParam().Create();
  TByteVector Out = TByteVector(static_cast<size_t>(Digest->GetHashSize() / 8));

  // Expects "Hash not initialized" from Call and an object that is still idle and zero.
  void ExpectNotInitialized(const std::function<void()>& Call) {
    // Caught by hand because the message text is checked too.
    try {
      Call();
      ADD_FAILURE() << "no EDigestError";
    } catch (const EDigestError& e) {
      EXPECT_EQ(e.Message(), u"Hash not initialized");
    }
    // The refused call must leave no trace: no buffered bytes, no counted length.
    EXPECT_FALSE(Digest->Initialized());
    EXPECT_TRUE(GetParam().Inspect(*Digest).AllZero);
  }
};

TEST_P(DigestLifeCycle, UpdateAndFinalOnIdleObjectRaise) {
  struct TIdleCase {
    const char* How;
    std::function<void(THashDigest&, uint8_t*)> MakeIdle;
  };
  // All cases run in turn on the fixture's one object, so "new" has to come first; its MakeIdle
  // does nothing and relies on the object being untouched.
  const TIdleCase idle[] = {
      {"new", [](THashDigest&, uint8_t*) {}},
      {"finished",
       [](THashDigest& d, uint8_t* out) {
         d.Init();
         d.Update("abc", 3);
         d.Final(out);
       }},
      {"burnt",
       [](THashDigest& d, uint8_t*) {
         d.Init();
         d.Update("abc", 3);
         d.Burn();
       }},
  };
  for (const TIdleCase& c : idle) {
    SCOPED_TRACE(c.How);
    c.MakeIdle(*Digest, Out.data());
    ExpectNotInitialized([&] { Digest->Update("abc", 3); });
    // An empty Update is refused as well, so the check for a message in progress must come before
    // any shortcut for zero length.
    ExpectNotInitialized([&] { Digest->Update("abc", 0); });
    ExpectNotInitialized([&] { Digest->UpdateStr(RawByteString("abc")); });
    ExpectNotInitialized([&] { Digest->Final(Out.data()); });
  }
}

TEST_P(DigestLifeCycle, FinalStraightAfterInitIsTheEmptyMessage) {
  Digest->Init();
  EXPECT_TRUE(Digest->Initialized());
  Digest->Final(Out.data());
  EXPECT_EQ(ToHex(Out), ToHex(GetParam().Reference({})));
  EXPECT_FALSE(Digest->Initialized());
}

TEST_P(DigestLifeCycle, InitMidMessageDiscardsIt) {
  // 200 bytes exceed every block size in the table (at most 144) and are a multiple of none, so
  // the discarded message leaves a changed chaining state, a partly filled buffer and a nonzero
  // counter. Init has to reset all three.
  const TByteVector discarded = Pattern(200, 9), kept = Pattern(70, 10);
  Digest->Init();
  Digest->Update(discarded.data(), static_cast<uint32_t>(discarded.size()));
  Digest->Init();
  Digest->Update(kept.data(), static_cast<uint32_t>(kept.size()));
  Digest->Final(Out.data());
  EXPECT_EQ(ToHex(Out), ToHex(GetParam().Reference(kept)));
}

TEST_P(DigestLifeCycle, OneObjectServesManyMessages) {
  // The order matters: a single byte follows 200, so anything left over from the longer message
  // would change the short one's digest.
  for (size_t length : {0u, 3u, 64u, 200u, 1u}) {
    const TByteVector message = Pattern(length, static_cast<uint32_t>(length) + 1);
    EXPECT_EQ(ToHex(DigestOf(*Digest, message)), ToHex(GetParam().Reference(message))) << length;
  }
}

TEST_P(DigestLifeCycle, FinalAndBurnWipeTheWholeState) {
  // One full block and 6 bytes, which gives Index 6 under both bufferings: (64 + 6) % 64 = 6 for
  // MD5, (70 - 1) % 64 + 1 = 6 for BLAKE2s. LenLo is then 70 * 8 = 560 for MD5 and 64 for BLAKE2s.
  const TByteVector message = Pattern(GetParam().BlockSize + 6, 4);
  Digest->Init();
  Digest->Update(message.data(), static_cast<uint32_t>(message.size()));
  const TDigestState running = GetParam().Inspect(*Digest);
  // Without this, the zero checks below could pass on an object that never held anything.
  ASSERT_FALSE(running.AllZero);
  EXPECT_EQ(running.Index, 6u);
  // A bit counter holds the whole message; BLAKE2's byte counter the block compressed so far.
  EXPECT_EQ(running.LenLo, GetParam().Buffering == TBuffering::Eager ? message.size() * 8 : GetParam().BlockSize);

  Digest->Burn();
  EXPECT_FALSE(Digest->Initialized());
  EXPECT_TRUE(GetParam().Inspect(*Digest).AllZero);

  // Burn left the object idle, so a new Init is needed before Final's own wipe can be checked.
  Digest->Init();
  Digest->Update(message.data(), static_cast<uint32_t>(message.size()));
  Digest->Final(Out.data());
  EXPECT_FALSE(Digest->Initialized());
  EXPECT_TRUE(GetParam().Inspect(*Digest).AllZero);
}

// The destructor burns a message still in progress: nothing of the message or the chaining
// state stays behind in the object's memory.
TEST_P(DigestLifeCycle, DestructorWipesMessageInProgress) {
  // Static, so it is shared by the runs for all algorithms; the memset clears what the previous
  // run left. It outlives the digest, whose bytes are counted after destruction.
  alignas(std::max_align_t) static uint8_t storage[1024];
  std::memset(storage, 0, sizeof storage);
  ASSERT_LE(GetParam().ObjectSize, sizeof storage);
  THashDigest* d = GetParam().ConstructAt(storage);
  // 40 bytes are fewer than the smallest block, 64, so they wait uncompressed in HashBuffer, where
  // they can be counted.
  const TByteVector marker(40, 0xa5);
  d->Init();
  d->Update(marker.data(), static_cast<uint32_t>(marker.size()));
  auto countMarker = [&] { return std::count(std::begin(storage), std::end(storage), uint8_t{0xa5}); };
  ASSERT_GE(countMarker(), 40);
  // Placement new made the object, so only the destructor is called and no memory is freed.
  d->~THashDigest();
  // A few matching bytes are tolerated, as a pointer or other unrelated field may happen to
  // contain 0xa5.
  EXPECT_LT(countMarker(), 4);
}

// ---------------------------------------------------------------------------------------
// Update helpers

TEST_P(DigestLifeCycle, UpdateStrOfStringDigestsLittleEndianCodeUnits) {
  const String text = u"abc\u00e9\u20ac";
  // Each code unit gives two bytes, low byte first: U+20AC becomes ac 20, and U+00E9 becomes e9 00
  // although it would fit in one byte.
  const TByteVector units = {'a', 0, 'b', 0, 'c', 0, 0xe9, 0x00, 0xac, 0x20};
  Digest->Init();
  Digest->UpdateStr(text);
  Digest->Final(Out.data());
  EXPECT_EQ(ToHex(Out), ToHex(GetParam().Reference(units)));

  Digest->Init();
  // The RawByteString overload feeds the bytes as they are, for NTLM too: UpdateStr does not apply
  // the digest's text form.
  Digest->UpdateStr(RawByteString("abc"));
  Digest->Final(Out.data());
  EXPECT_EQ(ToHex(Out), ToHex(GetParam().Reference(Bytes("abc"))));

  Digest->Init();
  Digest->UpdateStr(String(u"abc"));
  // A buffer of its own, because Out still holds the digest of the 3 raw bytes, to be compared
  // with that of the 6 bytes the same letters make as a String.
  TByteVector wide(Out.size());
  Digest->Final(wide.data());
  EXPECT_NE(ToHex(wide), ToHex(Out));
}

// Records the counts asked of Read.
class TRecordingStream : public TMemoryStream {
 public:
  int32_t Read(void* Buffer, int32_t Count) override {
    // Noted before reading, so the list shows what was asked for even where the stream delivers
    // less.
    Requests.push_back(Count);
    return TMemoryStream::Read(Buffer, Count);
  }
  std::vector<int32_t> Requests;
};

TEST_P(DigestLifeCycle, UpdateStreamReadsWholeChunksThenTheRest) {
  const TByteVector data = Pattern(3 * 8192, 6);
  TRecordingStream stream;
  stream.Write(data.data(), static_cast<int32_t>(data.size()));
  // Reading must start at the current position, not at the beginning. The stream holds 24576 bytes
  // and the read ends at 100 + 16389 = 16489, so the position check also shows that nothing beyond
  // size is consumed.
  stream.SetPosition(100);
  const uint32_t size = 2 * 8192 + 5;

  Digest->Init();
  Digest->UpdateStream(&stream, size);
  Digest->Final(Out.data());
  EXPECT_EQ(stream.Requests, (std::vector<int32_t>{8192, 8192, 5}));
  EXPECT_EQ(stream.Position(), 100 + size);
  EXPECT_EQ(ToHex(Out), ToHex(GetParam().Reference(TByteVector(data.begin() + 100, data.begin() + 100 + size))));
}

TEST_P(DigestLifeCycle, UpdateStreamShorterThanSizeAddsWhatItHas) {
  const TByteVector data = Pattern(10000, 8);
  TRecordingStream stream;
  stream.Write(data.data(), static_cast<int32_t>(data.size()));
  // Leaves 9000 bytes: the first read gets 8192, the second 808, the last two nothing. Only bytes
  // actually delivered may be digested, never the rest of the chunk buffer, and the shortfall
  // raises no error.
  stream.SetPosition(1000);

  Digest->Init();
  EXPECT_NO_THROW(Digest->UpdateStream(&stream, 30000));
  Digest->Final(Out.data());
  // Three full chunks are asked for, then the rest, though the stream ran dry in the second.
  EXPECT_EQ(stream.Requests, (std::vector<int32_t>{8192, 8192, 8192, 30000 - 3 * 8192}));
  EXPECT_EQ(ToHex(Out), ToHex(GetParam().Reference(TByteVector(data.begin() + 1000, data.end()))));
}

// A digest added to AllDigests gets every DigestLifeCycle test from here; the identity and block
// size tables above need their rows added by hand.
INSTANTIATE_TEST_SUITE_P(All, DigestLifeCycle, testing::ValuesIn(AllDigests()), CaseName);

}  // namespace
}  // namespace ostrel::digest_test
